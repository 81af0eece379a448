#include "zorvanik-find/shade_ramp.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

std::uint16_t word_of(int red, int green, int blue) {
    return static_cast<std::uint16_t>(red | green << 5 | blue << 10);
}

std::vector<std::uint8_t> bytes_of(const std::vector<std::uint16_t>& words) {
    std::vector<std::uint8_t> bytes;
    for (std::uint16_t word : words) {
        bytes.push_back(static_cast<std::uint8_t>(word >> 8));
        bytes.push_back(static_cast<std::uint8_t>(word & 0xFF));
    }
    return bytes;
}

// Ramps of `length` shades from black up to each of a few colours, the
// levels rounded down.
std::vector<std::uint16_t> ramps_of(int length) {
    std::vector<std::uint16_t> words;
    const int tops[][3] = {{31, 12, 5}, {7, 25, 30}, {20, 20, 20}, {3, 29, 9}};
    for (const auto& top : tops) {
        for (int step = 0; step < length; ++step) {
            words.push_back(word_of(top[0] * step / (length - 1), top[1] * step / (length - 1),
                                    top[2] * step / (length - 1)));
        }
    }
    return words;
}

// Shading ramps, grey or coloured, are mostly steps of shades (their
// levels rounded down, the darkest steps and those of long ramps less so);
// a picture's own colours darkest first are seldom, and in the order they
// first appear hardly ever.
TEST(ShadeRamp, RampsAgainstAPicturesOwnColours) {
    EXPECT_GE(shade_step_share(bytes_of(ramps_of(32)), 0, 128), 0.4);
    for (const int length : {8, 16}) {
        const std::vector<std::uint8_t> bytes = bytes_of(ramps_of(length));
        EXPECT_GE(shade_step_share(bytes, 0, 4 * length), 0.6) << "ramps of " << length;
        // From a ramp's middle on, across the next ramp's start.
        EXPECT_GE(shade_step_share(bytes, length, length + 3), 0.5) << "ramps of " << length;
    }
    const std::vector<std::uint16_t> darkest_first = {
        word_of(2, 3, 4),    word_of(4, 5, 12),   word_of(10, 7, 6),   word_of(6, 7, 17),
        word_of(9, 10, 21),  word_of(12, 11, 12), word_of(10, 11, 25), word_of(17, 15, 17),
        word_of(24, 20, 11), word_of(23, 23, 23), word_of(26, 20, 27), word_of(31, 29, 20)};
    EXPECT_LE(shade_step_share(bytes_of(darkest_first), 0, 12), 0.2);
    const std::vector<std::uint16_t> first_seen = {
        word_of(23, 23, 23), word_of(2, 3, 4),    word_of(31, 29, 20), word_of(4, 5, 12),
        word_of(26, 20, 27), word_of(10, 7, 6),   word_of(9, 10, 21),  word_of(24, 20, 11),
        word_of(6, 7, 17),   word_of(12, 11, 12), word_of(17, 15, 17), word_of(10, 11, 25)};
    EXPECT_LE(shade_step_share(bytes_of(first_seen), 0, 12), 0.1);
}

// A step back down in brightness leaves the ramp, one of the same hue as
// much as one of another; the words past the file's end are not counted.
TEST(ShadeRamp, StepsDownAndTheFilesEnd) {
    const std::vector<std::uint8_t> down =
        bytes_of({word_of(20, 10, 4), word_of(10, 5, 2), word_of(30, 15, 6)});
    EXPECT_DOUBLE_EQ(shade_step_share(down, 0, 3), 0.5);
    EXPECT_DOUBLE_EQ(shade_step_share(down, 0, 200), 0.5);
    EXPECT_DOUBLE_EQ(shade_step_share(down, 4, 2), 0.0);
}

}  // namespace
