/*
 * Turns colour words into pixels from a given pair of positions to the end of the data file, two
 * bytes in and three out per pass.
 */
#include "quodex/conversion.h"

#include <cstdint>

#include "common/colour_word.h"
#include "converters/pixel_output.h"

void convert_colour_words(WordPositions start) {
    Working input_position = store_counter(start.input_position);
    Working output_position = store_counter(start.output_position);
    for (;;) {
        const std::int32_t size = file_size(data_file);
        // Only the high byte has to lie within the file: with 5 bytes, the pass at position 5
        // still runs and asks for byte 6.
        if (input_position > size) break;

        const std::uint8_t high = read_byte_at(data_file, {to_int32(input_position)});
        const std::uint8_t low = read_byte_at(data_file, {to_int32(input_position + 1)});
        const ChannelLevels levels = decode_colour_word(high, low);

        const PixelPositions at{{to_int32(output_position)},
                                {to_int32(output_position + 1)},
                                {to_int32(output_position + 2)}};
        write_pixel_and_progress(at, levels, input_position, size);

        input_position = store_counter(input_position + 2);
        output_position = store_counter(output_position + 3);
    }
}

std::int64_t colour_word_count(std::int32_t size) {
    // Widened before the + 1, so the largest 32-bit size cannot overflow; 5 bytes give 3 words.
    return size <= 0 ? 0 : (std::int64_t{size} + 1) / 2;
}
