/*
 * A converter's finished pixel goes to the output file first, and only then is the progress line
 * rewritten in place.
 */
#include "converters/pixel_output.h"

#include "common/console.h"
#include "display/text_screen.h"

void write_pixel_and_progress(const PixelPositions& at, const ChannelLevels& levels, Working input_position,
                              std::int32_t size, std::source_location site) {
    write_bytes_at(output_file,
                   {{at.red, to_output_byte(levels.red)},
                    {at.green, to_output_byte(levels.green)},
                    {at.blue, to_output_byte(levels.blue)}},
                   site);
    place_cursor(std::int16_t{10}, std::int16_t{1}, site);
    // The share comes first, then the percentage: 16000 of 64000 bytes gives 0.25 and then 25.
    print_number_and_text(divide(input_position, size, site) * 100, NumberKind::double_precision, "% done...   ",
                          LineEnd::yes);
}
