#pragma once

#include <cstdint>
#include <optional>

#include "zorvanik/inspector_state.h"

// The two drawings of the file's bytes from position header + 1 on, each
// byte a point in the colour of the palette entry it names. Neither clears
// the screen: points a drawing does not reach keep what they showed.

// Rows of `width` pixels (one pixel for a width of 1 or less, the width
// rounded up above 1), at most 200 rows; columns from 320 on are read and
// dropped. The file's size is asked before every pixel, so nothing past
// the end is read. Then the three status lines.
//
// The points are worked out in whole numbers where those give exactly what
// the numeric rules give (a whole header within 32 bits and a width that
// the column reaches), else by the rules step by step; by_the_rules always
// takes the steps, for comparison. Both make the same calls in the same
// order and give the same screen and the same errors.
enum class ViewArithmetic { whole_where_exact, by_the_rules };
void draw_linear_view(ViewArithmetic arithmetic = ViewArithmetic::whole_where_exact);

// Where the linear view at `header` is worked out in whole numbers: the
// position of its first byte and the pixels in each of its rows. Byte k
// (from 0) then goes to column k % pixels_per_row, cut to 16 bits as every
// point is, of row k / pixels_per_row. Nothing where the view follows the
// numeric rules step by step.
struct WholeView {
    std::int64_t first_position;
    std::int32_t pixels_per_row;
};
std::optional<WholeView> whole_linear_view(PositionCounter header, float width);

// How many bytes that view plots on a file of `size_bytes`: those up to the
// end of the file, at most 200 rows of them.
std::int64_t plotted_points(const WholeView& view, std::int32_t size_bytes);

// The data file's size, asked from the place where the linear view asks
// it, so that a failure is reported as the view would report it.
std::int32_t ask_linear_view_size();

// The linear view at the header when a later view plots every point that
// this one would. Only its points in cells that still hold a character of
// the text layer are plotted: whether such a cell keeps its character
// depends on whether a point in it changes, and nothing later gives a cell
// its character back but the text layer itself. Every other point the
// later view paints over. Then the three status lines, as after every
// linear view. `points` is plotted_points for the size asked once.
void draw_covered_linear_view(const WholeView& view, std::int64_t points);

// 8x8 tiles of 64 bytes each, row by row within the tile, left to right
// while the tile column is below the width (at least one tile a row), rows
// of tiles from pixel row 0 to 192. The size is asked only before each
// tile, so the last tile reads past the end, which gives 0. No status
// lines.
void draw_tile_view();
