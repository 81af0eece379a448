/*
 * Defines the palette's size and its colour value, which compares channel by channel.
 */
#pragma once

#include <cstdint>

inline constexpr int palette_entries = 256;

// One palette entry: channels 0 to 63.
struct PaletteColour {
    std::uint8_t red = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;

    friend bool operator==(PaletteColour, PaletteColour) = default;
};
