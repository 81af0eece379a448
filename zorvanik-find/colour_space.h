#pragma once

#include <array>
#include <cstdint>
#include <cstdlib>

#include "zorvanik-find/candidate.h"

// Colour words as the finder compares them: the three 5-bit levels packed
// as decode_colour_word gives them, and a distance between two colours.

struct Levels {
    std::uint8_t red = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;
};

inline std::uint16_t word_at(FileBytes bytes, std::size_t offset) {
    return static_cast<std::uint16_t>(bytes[offset] << 8 | bytes[offset + 1]);
}

inline Levels levels_of_word(std::uint16_t word) {
    return {static_cast<std::uint8_t>(word & 31), static_cast<std::uint8_t>(word >> 5 & 31),
            static_cast<std::uint8_t>(word >> 10 & 31)};
}

// The sum of the three level differences, 0 to 93.
inline int colour_distance(Levels a, Levels b) {
    return std::abs(a.red - b.red) + std::abs(a.green - b.green) + std::abs(a.blue - b.blue);
}

inline int word_distance(std::uint16_t a, std::uint16_t b) {
    return colour_distance(levels_of_word(a), levels_of_word(b));
}

// 256 entries read at `offset`; entries past the end of the file read as 0,
// as the tools read them.
using PaletteLevels = std::array<Levels, 256>;
PaletteLevels palette_levels_at(FileBytes bytes, ByteOffset offset);
