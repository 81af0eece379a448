#pragma once

#include <string>

#include "display/screen_model.h"

// How the points go into the PNG: as 8-bit RGB, or as the palette indices
// with the palette itself (smaller, for sending).
enum class PngColours { rgb, indexed };

// The graphics screen as the bytes of a 320x200 PNG, appended to `bytes`;
// each 6-bit channel c becomes the byte (c * 255 + 31) / 63. Empty on
// success, else why not (then `bytes` is as it was).
std::string encode_png(const ScreenModel& model, PngColours colours, std::string& bytes);
