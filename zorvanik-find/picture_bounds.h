#pragma once

#include <functional>

#include "zorvanik-find/candidate.h"

// Where a picture begins and ends, told from its rows: inside it every pixel
// is often alike the pixel one row below; the row before its first row is
// not alike its first row, and its last row is not alike what follows. The
// first and last rows are found to the pixel from those changes.

// Whether the pixels at two byte offsets count as alike.
using AlikePixels = std::function<bool(ByteOffset, ByteOffset)>;
// Whether the pixel at a byte offset can belong to the picture at all (an
// index its palette holds, a colour word with bit 15 clear).
using PossiblePixel = std::function<bool(ByteOffset)>;

// How rows are compared: `alike` for the picture's rows; `same` for telling
// a flat stretch (one value throughout: a sky) from bytes that merely look
// alike (text through a palette whose upper entries are all black);
// `possible` for bytes that cannot be pixels of it.
struct RowRules {
    AlikePixels alike;
    AlikePixels same;
    PossiblePixel possible;
};

struct PixelGrid {
    ByteOffset base = 0;  // offset of pixel 0: the grid's pixels lie at base + k * pixel_bytes
    int pixel_bytes = 1;
    int period_px = 0;  // the row length
};

struct RowSpan {
    ByteOffset header = 0;  // offset of the first pixel
    int height_px = 0;      // whole rows from the header
    // One past the last pixel's bytes, found on its own: when the width is
    // right, end - header is a whole number of rows.
    ByteOffset end = 0;
};

// The picture around the stretch from `around_first` to `around_last`
// (byte offsets where its rows are known to repeat), looking up to `reach`
// bytes beyond each for its first and last row.
RowSpan find_row_span(FileBytes bytes, const PixelGrid& grid, ByteOffset around_first,
                      ByteOffset around_last, ByteOffset reach, const RowRules& rules);
