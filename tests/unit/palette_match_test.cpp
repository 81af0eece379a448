#include "zorvanik-find/palette_match.h"

#include <gtest/gtest.h>

#include "support/game_file.h"

namespace {

using namespace game_file;

// Among palettes that could all hold it (its own, the same a whole entry
// or a row of sixteen off, the palette of another picture) a picture looks
// most natural through its own.
TEST(PaletteMatch, APictureLooksMostNaturalThroughItsOwnPalette) {
    const Scene scene = draw_scene(96, 64, 3);
    const Palette own = palette_for(scene, 200, 3);
    const Palette other = palette_for(draw_scene(96, 64, 8), 200, 8);
    Builder file;
    file.add_noise(300, 3);
    const std::int64_t other_offset = file.add_palette(other);
    file.add_noise(100, 3);
    const std::int64_t own_offset = file.add_palette(own);
    file.add_noise(200, 3);
    const std::int64_t header = file.add_indexed(indexed_pixels(scene, own, 200));
    file.add_sound(2000, 3);
    const Candidate picture{PictureKind::indexed, -1, header, 96, 64, 0};
    const PaletteJudge judge(file.bytes(), picture);
    const double own_value = judge.fit_at(own_offset).value();
    for (ByteOffset offset : {own_offset - 2, own_offset + 2, own_offset + 32, other_offset}) {
        EXPECT_GT(own_value, judge.fit_at(offset).value()) << "palette at " << offset;
    }
    // A palette whose entries would run past the file's end is none.
    EXPECT_EQ(judge.fit_at(file.size() - 40).offset, -1);
    EXPECT_EQ(judge.fit_at(-2).offset, -1);
    std::vector<ByteOffset> places;
    for (ByteOffset offset = 0; offset < header; ++offset) places.push_back(offset);
    EXPECT_EQ(judge.best_among(TopBitMap(file.bytes()), places).offset, own_offset);
}

}  // namespace
