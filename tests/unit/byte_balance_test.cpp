#include "zorvanik-find/byte_balance.h"

#include <gtest/gtest.h>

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

}  // namespace
