#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "display/screen_model.h"

// How the points go into the PNG: as 8-bit RGB, or as the palette indices
// with the palette itself (smaller, for sending).
enum class PngColours { rgb, indexed };

// 320x200 points of palette indices, row by row, as the bytes of a PNG
// appended to `bytes`; each 6-bit channel c becomes the byte
// (c * 255 + 31) / 63. Empty on success, else why not (then `bytes` is as
// it was).
std::string encode_png(const std::uint8_t* points,
                       const std::array<PaletteColour, palette_entries>& palette,
                       PngColours colours, std::string& bytes);
