/*
 * Turns palette indices into three output bytes each, one pixel a pass, with the palette's words
 * read from the same data file. The loop rounds its position through store_counter at the start
 * and at each step, and the pixel count starts from the same rounded value so that it foretells
 * the passes. A change to where the loop starts or ends must therefore be made in both functions.
 */
#include "velbrum/conversion.h"

#include <cmath>
#include <cstdint>

#include "common/colour_word.h"
#include "common/console.h"
#include "common/numbers.h"
#include "display/text_screen.h"

void convert_indexed_pixels(float palette_location, float header) {
    Working input_position = store_counter(Working{header} + 1);
    for (;;) {
        const std::int32_t size = file_size(data_file);
        if (input_position > size) break;

        const std::uint8_t entry = read_byte_at(data_file, {to_int32(input_position)});
        // With the palette at 257, entry 3 has its high byte at 257 + 6 = 263 and its low byte at
        // 264.
        const Working entry_position = Working{palette_location} + 2 * static_cast<Working>(entry);
        const std::uint8_t high = read_byte_at(data_file, {to_int32(entry_position)});
        const std::uint8_t low = read_byte_at(data_file, {to_int32(entry_position + 1)});
        const ChannelLevels levels = decode_colour_word(high, low);

        // All three positions are formed before the first write, so that an
        // output position beyond 32 bits leaves no part of a pixel behind.
        const Working k = input_position - Working{header};
        const FilePosition red_at{to_int32(3 * k - 2)};
        const FilePosition green_at{to_int32(3 * k - 1)};
        const FilePosition blue_at{to_int32(3 * k)};
        write_bytes_at(output_file, {{red_at, to_output_byte(levels.red)},
                                     {green_at, to_output_byte(levels.green)},
                                     {blue_at, to_output_byte(levels.blue)}});

        place_cursor(std::int16_t{10}, std::int16_t{1});
        print_number_and_text(divide(input_position, size) * 100, NumberKind::double_precision,
                              "% done...   ", LineEnd::yes);

        input_position = store_counter(input_position + 1);
    }
}

std::int64_t indexed_pixel_count(std::int32_t size, float header) {
    const Working unrounded = Working{header} + 1;
    // Negated so that a header that is not a number gives 0 too.
    if (!(unrounded <= size)) return 0;
    // Formed as the conversion forms it.
    const Working first = store_counter(unrounded);
    if (!(first > Working{0.5L}) || first > size) return 0;
    // Size 10 and header 4 give first = 5, so 5 + 1 = 6 pixels, at positions 5 to 10.
    return static_cast<std::int64_t>(std::floor(size - first)) + 1;
}
