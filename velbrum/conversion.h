#pragma once

#include <cstdint>

#include "common/tool_files.h"

// The conversion loop: every byte of the data file from position
// header + 1 to the end is a palette entry number; the entry's colour word
// lies at palette_location + 2 * entry, and the pixel goes to the output
// file as its red, green and blue bytes at 3k - 2, 3k - 1 and 3k, where
// k = input position - header. The progress line at row 10, column 1 is
// rewritten after every pixel. Both files must be open.
//
// The input position is kept in single precision while that holds it
// exactly (up to 2^24) and exactly beyond, so that files larger than 2^24
// bytes convert to their end instead of stepping in place for ever.
void convert_indexed_pixels(float palette_location, float header);

// The pixels that the conversion of a data file of `size` bytes from
// `header` on takes: one for each input position header + 1, header + 2,
// ... up to the size, none when the first one is not a file position (it
// rounds to 0 or below, and the first read fails).
std::int64_t indexed_pixel_count(std::int32_t size, float header);
