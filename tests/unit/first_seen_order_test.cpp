#include "zorvanik-find/first_seen_order.h"

#include <gtest/gtest.h>

#include <random>

namespace {

// A picture whose indices first appear as 0, 1, 2 and on, after noise: a
// header found a few bytes late or early moves to its first pixel; one
// whose indices come in another order, and a direct-colour picture, stay.
TEST(FirstSeenOrder, TheFirstPixelIsIndexZero) {
    std::mt19937 random(9);
    std::vector<std::uint8_t> bytes(3000);
    for (std::uint8_t& byte : bytes) byte = static_cast<std::uint8_t>(random() | 0x10);
    const ByteOffset first = 1000;
    // Rows of 40 pixels: runs of each new index, then mixes of those seen.
    for (ByteOffset k = 0; k < 1600; ++k) {
        const auto value = k < 120 ? k / 10 : (k * 7 + k / 40) % 12;
        bytes[static_cast<std::size_t>(first + k)] = static_cast<std::uint8_t>(value);
    }
    for (const ByteOffset found : {first + 5, first - 7, first + 16, first}) {
        Candidate picture{PictureKind::indexed, 0, found, 40, 40, 0.5};
        snap_to_first_seen_order(bytes, picture);
        EXPECT_EQ(picture.header, first) << "found at " << found;
    }
    Candidate too_far{PictureKind::indexed, 0, first + 30, 40, 40, 0.5};
    snap_to_first_seen_order(bytes, too_far);
    EXPECT_EQ(too_far.header, first + 30);
    Candidate words{PictureKind::direct, -1, first + 5, 20, 40, 0.5};
    snap_to_first_seen_order(bytes, words);
    EXPECT_EQ(words.header, first + 5);

    // Indices in another order: 2, 0, 1, 3 and on.
    for (ByteOffset k = 0; k < 30; ++k) {
        constexpr std::uint8_t order[] = {2, 0, 1};
        bytes[static_cast<std::size_t>(first + k)] = order[k / 10];
    }
    Candidate other_order{PictureKind::indexed, 0, first + 5, 40, 40, 0.5};
    snap_to_first_seen_order(bytes, other_order);
    EXPECT_EQ(other_order.header, first + 5);
}

}  // namespace
