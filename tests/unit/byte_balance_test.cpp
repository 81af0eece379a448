#include "zorvanik-find/byte_balance.h"

#include <gtest/gtest.h>

#include <random>

#include "support/game_file.h"

namespace {

using namespace game_file;

// Sound and noise read as indexed pictures weigh 0.3, a picture's own
// indices 1, and a direct-colour reading is not weighed at all.
TEST(ByteBalance, SoundAndNoiseAreNoIndexedPictures) {
    Builder file;
    const std::int64_t sound = file.size();
    file.add_sound(20000, 3);
    const std::int64_t noise = file.size();
    file.add_noise(20000, 3);
    const Scene scene = draw_scene(160, 100, 3);
    const std::int64_t picture =
        file.add_indexed(indexed_pixels(scene, palette_for(scene, 256, 3), 256));
    const std::vector<std::uint8_t>& bytes = file.bytes();
    EXPECT_NEAR(balance_plausibility(bytes, {PictureKind::indexed, 0, sound, 100, 200, 0}), 0.3,
                1e-9);
    EXPECT_NEAR(balance_plausibility(bytes, {PictureKind::indexed, 0, noise, 100, 200, 0}), 0.3,
                1e-9);
    EXPECT_EQ(balance_plausibility(bytes, {PictureKind::indexed, 0, picture, 160, 100, 0}), 1);
    EXPECT_EQ(balance_plausibility(bytes, {PictureKind::direct, -1, sound, 50, 200, 0}), 1);
}

// A picture whose indices do average the middle of the byte range is still
// told from sound by its runs of like pixels.
TEST(ByteBalance, RunsOfLikePixelsAreAPictureWhateverTheirMean) {
    std::vector<std::uint8_t> bytes;
    for (int run = 0; run < 2000; ++run)
        bytes.insert(bytes.end(), 8, static_cast<std::uint8_t>(run % 2 == 0 ? 100 : 155));
    EXPECT_EQ(balance_plausibility(bytes, {PictureKind::indexed, 0, 0, 160, 100, 0}), 1);
    // (The same values one by one average the same, and are weighed down.)
    for (std::size_t k = 0; k < bytes.size(); ++k) bytes[k] = k % 2 == 0 ? 100 : 155;
    EXPECT_NEAR(balance_plausibility(bytes, {PictureKind::indexed, 0, 0, 160, 100, 0}), 0.3, 1e-9);
}

// Noise of few values or of all is alike its next byte no more often than
// chance has two of its bytes alike; the indices of a picture, of many
// colours or of a few, are far more often.
TEST(ByteBalance, PicturesAreAlikeTheirNextByteBeyondChance) {
    Builder file;
    const std::int64_t noise = file.size();
    file.add_noise(4000, 5);
    std::mt19937 random(5);
    const std::int64_t few_values = file.size();
    std::vector<std::uint8_t> small(4000);
    for (std::uint8_t& value : small) value = static_cast<std::uint8_t>(1 + random() % 15);
    file.add_bytes(small);
    const Scene scene = draw_scene(120, 60, 5);
    const std::int64_t many_colours =
        file.add_indexed(indexed_pixels(scene, palette_for(scene, 256, 5), 256));
    const std::int64_t few_colours =
        file.add_indexed(indexed_pixels(scene, palette_for(scene, 12, 5), 12));
    const std::int64_t end = file.size();
    const std::vector<std::uint8_t>& bytes = file.bytes();
    EXPECT_LT(alike_beyond_chance(bytes, noise, few_values), 1);
    EXPECT_LT(alike_beyond_chance(bytes, few_values, many_colours), 1);
    EXPECT_GT(alike_beyond_chance(bytes, many_colours, few_colours), 1.5);
    EXPECT_GT(alike_beyond_chance(bytes, few_colours, end), 1.5);
    EXPECT_EQ(alike_beyond_chance(bytes, noise, noise + 1), 0);
}

}  // namespace
