#include "velbrum/conversion.h"

#include <cmath>
#include <cstdint>

#include "common/colour_word.h"
#include "common/numbers.h"
#include "converters/pixel_output.h"

void convert_indexed_pixels(float palette_location, float header) {
    Working input_position = store_counter(Working{header} + 1);
    for (;;) {
        const std::int32_t size = file_size(data_file);
        if (input_position > size) break;

        const std::uint8_t entry = read_byte_at(data_file, {to_int32(input_position)});
        const Working entry_position = Working{palette_location} + 2 * static_cast<Working>(entry);
        const std::uint8_t high = read_byte_at(data_file, {to_int32(entry_position)});
        const std::uint8_t low = read_byte_at(data_file, {to_int32(entry_position + 1)});
        const ChannelLevels levels = decode_colour_word(high, low);

        const Working k = input_position - Working{header};
        const PixelPositions at{{to_int32(3 * k - 2)}, {to_int32(3 * k - 1)}, {to_int32(3 * k)}};
        write_pixel_and_progress(at, levels, input_position, size);

        input_position = store_counter(input_position + 1);
    }
}

std::int64_t indexed_pixel_count(std::int32_t size, float header) {
    const Working unrounded = Working{header} + 1;
    if (!(unrounded <= size)) return 0;
    // Formed as the conversion forms it.
    const Working first = store_counter(unrounded);
    if (!(first > Working{0.5L}) || first > size) return 0;
    return static_cast<std::int64_t>(std::floor(size - first)) + 1;
}
