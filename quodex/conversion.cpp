#include "quodex/conversion.h"

#include <cstdint>

#include "common/colour_word.h"
#include "common/console.h"
#include "display/text_screen.h"

void convert_colour_words(WordPositions start) {
    Working input_position = store_counter(start.input_position);
    Working output_position = store_counter(start.output_position);
    for (;;) {
        const std::int32_t size = file_size(data_file);
        if (input_position > size) break;

        const std::uint8_t high = read_byte_at(data_file, {to_int32(input_position)});
        const std::uint8_t low = read_byte_at(data_file, {to_int32(input_position + 1)});
        const ChannelLevels levels = decode_colour_word(high, low);

        // All three positions are formed before the first write, so that an
        // output position beyond 32 bits leaves no part of a pixel behind.
        const FilePosition red_at{to_int32(output_position)};
        const FilePosition green_at{to_int32(output_position + 1)};
        const FilePosition blue_at{to_int32(output_position + 2)};
        write_bytes_at(output_file, {{red_at, to_output_byte(levels.red)},
                                     {green_at, to_output_byte(levels.green)},
                                     {blue_at, to_output_byte(levels.blue)}});

        place_cursor(std::int16_t{10}, std::int16_t{1});
        print_number_and_text(divide(input_position, size) * 100, NumberKind::double_precision,
                              "% done...   ", LineEnd::yes);

        input_position = store_counter(input_position + 2);
        output_position = store_counter(output_position + 3);
    }
}

std::int64_t colour_word_count(std::int32_t size) { return size <= 0 ? 0 : (std::int64_t{size} + 1) / 2; }
