#pragma once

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

// 8x8 tiles of 64 bytes each, row by row within the tile, left to right
// while the tile column is below the width (at least one tile a row), rows
// of tiles from pixel row 0 to 192. The size is asked only before each
// tile, so the last tile reads past the end, which gives 0. No status
// lines.
void draw_tile_view();
