#pragma once

#include <array>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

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

// A colour's levels six bits apart, red in bits 0 to 5, green 6 to 11 and
// blue 12 to 17, for the distance of two colours in a few instructions:
// the search measures it millions of times.
using PackedColour = std::uint32_t;

inline PackedColour packed_of_levels(Levels levels) {
    return static_cast<PackedColour>(levels.red) | static_cast<PackedColour>(levels.green) << 6 |
           static_cast<PackedColour>(levels.blue) << 12;
}

inline PackedColour packed_of_word(std::uint16_t word) {
    return (word & 0x1Fu) | (word & 0x3E0u) << 1 | (word & 0x7C00u) << 2;
}

namespace colour_space_detail {

// The red and green share of packed_distance for each 12 bits of lanes.
constexpr std::array<std::uint8_t, 4096> red_green_distances() {
    std::array<std::uint8_t, 4096> distances{};
    for (int lanes = 0; lanes < 4096; ++lanes) {
        const int red = (lanes & 63) - 32;
        const int green = (lanes >> 6) - 32;
        distances[static_cast<std::size_t>(lanes)] =
            static_cast<std::uint8_t>((red < 0 ? -red : red) + (green < 0 ? -green : green));
    }
    return distances;
}

inline constexpr std::array<std::uint8_t, 4096> red_green = red_green_distances();

}  // namespace colour_space_detail

// colour_distance of the colours packed: each level of `a` with 32 added,
// less that of `b`, is 1 to 63 and borrows nothing from the next.
inline int packed_distance(PackedColour a, PackedColour b) {
    const PackedColour lanes = (a | 0x20820u) - b;
    return colour_space_detail::red_green[lanes & 4095] +
           std::abs(static_cast<int>(lanes >> 12) - 32);
}

// (Level by level, which the compiler widens in loops over many words.)
inline int word_distance(std::uint16_t a, std::uint16_t b) {
    return colour_distance(levels_of_word(a), levels_of_word(b));
}

// 256 entries read at `offset`; entries past the end of the file read as 0,
// as the tools read them.
using PaletteLevels = std::array<Levels, 256>;
PaletteLevels palette_levels_at(FileBytes bytes, ByteOffset offset);

using PackedPalette = std::array<PackedColour, 256>;
PackedPalette packed_palette_at(FileBytes bytes, ByteOffset offset);

// colour_distance between every two entries of one palette, looked up: for
// the many pixel pairs measured through the palette a picture has chosen.
class PaletteDistances {
  public:
    explicit PaletteDistances(const PaletteLevels& palette);
    int operator()(std::uint8_t a, std::uint8_t b) const {
        return table_[static_cast<std::size_t>(a) << 8 | b];
    }

  private:
    std::unique_ptr<std::uint8_t[]> table_;
};
