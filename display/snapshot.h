#pragma once

#include <string>

#include "display/screen_model.h"

// Writes the graphics screen as a 320x200 RGB PNG: each 6-bit channel c
// becomes the byte (c * 255 + 31) / 63. Empty on success, else why not.
std::string write_snapshot(const ScreenModel& model, const std::string& path);

// The byte that a 6-bit channel shows as.
constexpr std::uint8_t channel_byte(std::uint8_t channel) {
    return static_cast<std::uint8_t>((channel * 255 + 31) / 63);
}
