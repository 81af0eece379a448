#include "zorvanik-find/written_text.h"

#include <gtest/gtest.h>

#include <string>

#include "support/game_file.h"

namespace {

using namespace game_file;

// Messages between runs of 0 bytes read as a picture weigh the least; a
// picture's own indices weigh 1, and so do indices that happen to be
// letters' values; a direct-colour reading is not weighed at all.
TEST(WrittenText, TextReadAsAPictureWeighsLeast) {
    Builder file;
    const std::int64_t text = file.size();
    for (int line = 0; line < 40; ++line) {
        file.add_text("The gate opens when the three keys are found " + std::to_string(line));
        file.add_zeros(30);
    }
    const Scene scene = draw_scene(160, 100, 3);
    const std::int64_t picture =
        file.add_indexed(indexed_pixels(scene, palette_for(scene, 256, 3), 256));
    std::vector<std::uint8_t> letters;
    for (int k = 0; k < 4000; ++k) letters.push_back(static_cast<std::uint8_t>('a' + k / 7 % 26));
    const std::int64_t lettered = file.size();
    file.add_bytes(letters);
    const std::vector<std::uint8_t>& bytes = file.bytes();

    EXPECT_EQ(text_plausibility(bytes, {PictureKind::indexed, 0, text, 60, 50, 0}),
              written_text_weight);
    EXPECT_EQ(text_plausibility(bytes, {PictureKind::indexed, 0, picture, 160, 100, 0}), 1);
    EXPECT_EQ(text_plausibility(bytes, {PictureKind::indexed, 0, lettered, 40, 100, 0}), 1);
    EXPECT_EQ(text_plausibility(bytes, {PictureKind::direct, -1, text, 30, 50, 0}), 1);
}

}  // namespace
