#include "zorvanik-find/palette_match.h"

#include <gtest/gtest.h>

#include "support/game_file.h"

namespace {

using namespace game_file;

// Where runs of colour words start and end, at each parity: a word with
// bit 15 set ends a run, and runs shorter than a few words are none.
TEST(PaletteMatch, ClearWordsFromAnOffset) {
    // At even offsets: a set top bit at 0, twelve colour words from 2, a
    // set bit at 26, one colour word alone at 28 (too few for a run), set
    // bits from 30. At odd ones: fifteen colour words from 1.
    std::vector<std::uint8_t> bytes{0x80, 0x00};
    bytes.insert(bytes.end(), 24, 0x12);
    bytes.insert(bytes.end(), {0x90, 0x00, 0x01, 0x02});
    bytes.insert(bytes.end(), 6, 0x80);
    const ClearWordRuns runs(bytes);
    struct Case {
        ByteOffset offset;
        int words;
    };
    for (const Case& c :
         {Case{0, 0}, Case{2, 12}, Case{4, 11}, Case{24, 1}, Case{26, 0}, Case{28, 0}, Case{1, 15},
          Case{3, 14}, Case{29, 1}, Case{-2, 0}, Case{400, 0}}) {
        EXPECT_EQ(runs.clear_words_from(c.offset), c.words) << "offset " << c.offset;
    }
}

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
    std::vector<ByteOffset> places;
    for (ByteOffset offset = 0; offset < header; ++offset) places.push_back(offset);
    EXPECT_EQ(judge.best_among(ClearWordRuns(file.bytes()), places).offset, own_offset);
}

}  // namespace
