#pragma once

#include <cstdint>
#include <vector>

namespace sample {

// The tile block of SAMPLE.DAT: 80 tiles of 8 x 8 palette entry numbers,
// tile after tile, each tile's 64 bytes row by row. Tiles 0 to 39 are
// scenery and sprites (bricks, grass, water, trees, a face, a heart, ...);
// tiles 40 to 79 are letters that read "ZORVANIK SAMPLE - 80 TILES OF 8X8
// PIXELS" when the tiles are drawn 40 to a row.
std::vector<std::uint8_t> draw_sample_tiles();

// The 16 x 12 map of tile numbers that SAMPLE.DAT keeps between its palette
// and its picture, row by row: a walled garden drawn with tiles 0 to 39.
std::vector<std::uint8_t> make_sample_tile_map();

}  // namespace sample
