#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "zorvanik-find/picture_render.h"

// Writes `picture` as an 8-bit RGB PNG at `path`, replacing any file there.
// Empty on success, else the reason in a few words.
std::string write_png_file(const std::string& path, const RgbPicture& picture);

// The same for a picture given row by row: `fill_row(y, row)` puts the
// 3 * width bytes of row y into `row`. Only one row is held at a time, so
// a picture as large as its file costs no more memory than a row.
using RowFiller = std::function<void(int y, std::uint8_t* row)>;
std::string write_png_rows(const std::string& path, int width_px, int height_px,
                           const RowFiller& fill_row);
