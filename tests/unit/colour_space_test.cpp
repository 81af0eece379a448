#include "zorvanik-find/colour_space.h"

#include <gtest/gtest.h>

namespace {

std::uint16_t word_of(Levels levels) {
    return static_cast<std::uint16_t>(levels.red | levels.green << 5 | levels.blue << 10);
}

// The packed distance is colour_distance for every pair of levels of each
// colour, whatever the other two levels hold (0 and 31 are where a borrow
// from one lane into the next would show), read from levels or from words.
TEST(ColourSpace, PackedDistanceIsColourDistance) {
    for (int channel = 0; channel < 3; ++channel) {
        for (const auto& [other_a, other_b] : {std::pair{0, 0}, std::pair{31, 0}, std::pair{0, 31},
                                               std::pair{31, 31}, std::pair{13, 22}}) {
            for (int a = 0; a < 32; ++a) {
                for (int b = 0; b < 32; ++b) {
                    auto levels = [&](int level, int other) {
                        const auto own = static_cast<std::uint8_t>(level);
                        const auto rest = static_cast<std::uint8_t>(other);
                        return channel == 0   ? Levels{own, rest, rest}
                               : channel == 1 ? Levels{rest, own, rest}
                                              : Levels{rest, rest, own};
                    };
                    const Levels x = levels(a, other_a);
                    const Levels y = levels(b, other_b);
                    const int expected = colour_distance(x, y);
                    ASSERT_EQ(packed_distance(packed_of_levels(x), packed_of_levels(y)), expected)
                        << channel << " " << a << " " << b << " " << other_a << " " << other_b;
                    ASSERT_EQ(word_distance(word_of(x), word_of(y)), expected);
                    ASSERT_EQ(packed_of_word(word_of(x)), packed_of_levels(x));
                }
            }
        }
    }
}

// The table holds colour_distance for every two entries, in both orders,
// of a palette that uses the whole range of every level.
TEST(ColourSpace, PaletteDistancesAreColourDistances) {
    PaletteLevels palette{};
    std::uint32_t seed = 9;
    for (Levels& levels : palette) {
        seed = seed * 1664525u + 1013904223u;
        levels = levels_of_word(static_cast<std::uint16_t>(seed >> 16 & 0x7FFF));
    }
    palette[1] = {0, 0, 0};
    palette[2] = {31, 31, 31};
    const PaletteDistances distances(palette);
    for (int a = 0; a < 256; ++a) {
        for (int b = 0; b < 256; ++b) {
            ASSERT_EQ(distances(static_cast<std::uint8_t>(a), static_cast<std::uint8_t>(b)),
                      colour_distance(palette[static_cast<std::size_t>(a)],
                                      palette[static_cast<std::size_t>(b)]))
                << a << " " << b;
        }
    }
}

}  // namespace
