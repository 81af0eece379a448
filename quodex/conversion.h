#pragma once

#include <cstdint>

#include "common/numbers.h"
#include "common/tool_files.h"

// The two counters of the conversion loop: the position of the high byte
// of the colour word being converted (1, 3, 5, ...) and of the red byte of
// its pixel in the output file (1, 4, 7, ...).
struct WordPositions {
    Working input_position;
    Working output_position;
};
inline constexpr WordPositions first_word{1, 1};

// The conversion loop from `start` on: each colour word of the data file
// goes to the output file as its red, green and blue bytes, and the
// progress line at row 10, column 1 is rewritten after every pixel. Both
// files must be open.
//
// The counters are kept in single precision while that holds them exactly
// (up to 2^24) and exactly beyond, so that the output position keeps
// stepping by 3 past 2^24 and large files convert to their end.
void convert_colour_words(WordPositions start);

// The pixels of a data file of `size` bytes: one colour word each two
// bytes, the last one completed by a 0 in a file of odd size.
std::int64_t colour_word_count(std::int32_t size);
