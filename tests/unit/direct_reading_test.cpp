#include "zorvanik-find/direct_reading.h"

#include <gtest/gtest.h>

#include <random>

namespace {

// Colour words (high bytes below 128, low bytes anything) read as an indexed
// picture of twice the width are read back as the words, from either
// parity; index bytes that all lie below 128, or whose high-byte parity has
// a top bit set, or an odd width, are no colour words.
TEST(DirectReading, ColourWordsReadAsIndexedPixels) {
    std::mt19937 random(4);
    std::vector<std::uint8_t> words(4000);
    for (std::size_t k = 0; k < words.size(); ++k)
        words[k] = static_cast<std::uint8_t>(k % 2 == 1 ? random() & 0x7F : random());
    std::vector<std::uint8_t> low_indices(4000);
    for (std::uint8_t& byte : low_indices) byte = static_cast<std::uint8_t>(random() & 0x7F);
    std::vector<std::uint8_t> stray = words;
    stray[1001] |= 0x80;

    Candidate read;
    ASSERT_TRUE(direct_reading_of(words, {PictureKind::indexed, 7, 100, 40, 20, 0.5}, read));
    EXPECT_EQ(read.kind, PictureKind::direct);
    EXPECT_EQ(read.header, 101);
    EXPECT_EQ(read.width_px, 20);
    EXPECT_EQ(read.height_px, 20);
    EXPECT_EQ(read.palette_offset, -1);
    ASSERT_TRUE(direct_reading_of(words, {PictureKind::indexed, 7, 101, 40, 20, 0.5}, read));
    EXPECT_EQ(read.header, 101);
    // Read from its second byte, a picture that ends with the file loses a row.
    ASSERT_TRUE(direct_reading_of(words, {PictureKind::indexed, 7, 3600, 40, 10, 0.5}, read));
    EXPECT_EQ(read.header, 3601);
    EXPECT_EQ(read.height_px, 9);

    EXPECT_FALSE(direct_reading_of(low_indices, {PictureKind::indexed, 7, 100, 40, 20, 0.5}, read));
    EXPECT_FALSE(direct_reading_of(stray, {PictureKind::indexed, 7, 1000, 40, 20, 0.5}, read));
    EXPECT_FALSE(direct_reading_of(words, {PictureKind::indexed, 7, 100, 41, 20, 0.5}, read));
    EXPECT_FALSE(direct_reading_of(words, {PictureKind::indexed, 7, 100, 14, 200, 0.5}, read));
}

// Colour words read as an indexed picture, of any width, weigh the least;
// indices that all lie below 128 are a picture's, and a direct-colour
// reading is not weighed at all.
TEST(DirectReading, ColourWordsRankAfterIndexedPictures) {
    std::mt19937 random(5);
    std::vector<std::uint8_t> words(4000);
    for (std::size_t k = 0; k < words.size(); ++k)
        words[k] = static_cast<std::uint8_t>(k % 2 == 0 ? random() & 0x7F : random());
    std::vector<std::uint8_t> low_indices(4000);
    for (std::uint8_t& byte : low_indices) byte = static_cast<std::uint8_t>(random() & 0x7F);

    EXPECT_EQ(words_plausibility(words, {PictureKind::indexed, 7, 0, 8, 400, 0}),
              colour_words_weight);
    EXPECT_EQ(words_plausibility(words, {PictureKind::indexed, 7, 1, 63, 40, 0}),
              colour_words_weight);
    EXPECT_EQ(words_plausibility(low_indices, {PictureKind::indexed, 7, 0, 8, 400, 0}), 1);
    EXPECT_EQ(words_plausibility(words, {PictureKind::direct, -1, 0, 20, 100, 0}), 1);
}

}  // namespace
