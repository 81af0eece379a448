#pragma once

// Where things lie in the two sample data files that make_samples writes.
// File positions are 1-based, as the tools count them; a header is the
// number of bytes before the first pixel, as the tools take it.
//
// SAMPLE.DAT, in file order:
//   positions     1 ..   256  a file header: magic, directory, texts, filler
//   positions   257 ..   768  the palette, 256 colour words, high byte first
//   positions   769 ..   960  a 16 x 12 map of tile numbers
//   positions   961 .. 64960  the 320 x 200 indexed picture, row by row
//   positions 64961 .. 70080  80 tiles of 8 x 8 pixels, 64 bytes each
// The picture header, 960, is three rows of 320, so three presses of "S"
// in the inspector reach it from header 0; one press of "x" (200 rows)
// then reaches the tiles.
//
// DIRECT.DAT: a 320 x 200 direct-colour picture, one colour word per
// pixel, high byte first, from position 1 on; nothing else.

inline constexpr char sample_file_name[] = "SAMPLE.DAT";
inline constexpr char direct_file_name[] = "DIRECT.DAT";

inline constexpr int sample_file_header_bytes = 256;
inline constexpr int sample_palette_location = 257;
inline constexpr int sample_palette_bytes = 512;
inline constexpr int sample_tile_map_columns = 16;
inline constexpr int sample_tile_map_rows = 12;
inline constexpr int sample_picture_header = 960;
inline constexpr int sample_picture_width_px = 320;
inline constexpr int sample_picture_height_px = 200;
inline constexpr int sample_tile_header = 64960;
inline constexpr int sample_tile_size_px = 8;
inline constexpr int sample_tile_bytes = sample_tile_size_px * sample_tile_size_px;
inline constexpr int sample_tile_count = 80;
inline constexpr int sample_file_size_bytes = 70080;

inline constexpr int direct_picture_width_px = 320;
inline constexpr int direct_picture_height_px = 200;
inline constexpr int direct_file_size_bytes = 128000;

static_assert(sample_palette_location == sample_file_header_bytes + 1);
static_assert(sample_palette_location - 1 + sample_palette_bytes +
                  sample_tile_map_columns * sample_tile_map_rows ==
              sample_picture_header);
static_assert(sample_picture_header % sample_picture_width_px == 0);
static_assert(sample_tile_header ==
              sample_picture_header + sample_picture_width_px * sample_picture_height_px);
static_assert(sample_file_size_bytes == sample_tile_header + sample_tile_count * sample_tile_bytes);
// The tiles fill whole rows of the tile view at width 320, and the pixels
// from the picture header to the end of the file fill whole rows of 320.
static_assert(sample_tile_count % (sample_picture_width_px / sample_tile_size_px) == 0);
static_assert((sample_file_size_bytes - sample_picture_header) % sample_picture_width_px == 0);
static_assert(direct_file_size_bytes == 2 * direct_picture_width_px * direct_picture_height_px);
