#pragma once

#include <cstdint>
#include <source_location>

#include "common/colour_word.h"
#include "common/console.h"
#include "common/numbers.h"
#include "common/tool_files.h"
#include "display/text_screen.h"

// Where a pixel's red, green and blue bytes go in the output file. A
// converter forms all three before the first write, so that an output
// position beyond 32 bits leaves no part of a pixel behind.
struct PixelPositions {
    FilePosition red;
    FilePosition green;
    FilePosition blue;
};

// The last steps of every pixel that a converter writes: its three output
// bytes at their positions in the output file, then the progress line at
// row 10, column 1, the input position as a share of the data file's
// `size` bytes in percent. A failure names the converter's call. Inline,
// since it runs once a pixel: the call around it cost about 1.5% of the
// converters' work in user space.
inline void write_pixel_and_progress(const PixelPositions& at, const ChannelLevels& levels,
                                     Working input_position, std::int32_t size,
                                     std::source_location site = std::source_location::current()) {
    write_bytes_at(output_file,
                   {{at.red, to_output_byte(levels.red)},
                    {at.green, to_output_byte(levels.green)},
                    {at.blue, to_output_byte(levels.blue)}},
                   site);
    place_cursor(std::int16_t{10}, std::int16_t{1}, site);
    print_number_and_text(divide(input_position, size, site) * 100, NumberKind::double_precision,
                          "% done...   ", LineEnd::yes);
}
