#pragma once

#include <string>

#include "zorvanik-find/picture_render.h"

// Writes `picture` as an 8-bit RGB PNG at `path`, replacing any file there.
// Empty on success, else the reason in a few words.
std::string write_png_file(const std::string& path, const RgbPicture& picture);
