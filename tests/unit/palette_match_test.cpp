#include "zorvanik-find/palette_match.h"

#include <gtest/gtest.h>

#include <utility>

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

// The share of a picture's pixels from an index on, for telling a palette
// of fewer colours than the picture uses.
TEST(PaletteMatch, TheShareOfPixelsFromAnIndexOn) {
    std::vector<std::uint8_t> bytes(100, 0);
    for (int k = 0; k < 4000; ++k)
        bytes.push_back(static_cast<std::uint8_t>(k % 4 == 0 ? 12 : k % 12));
    const PaletteJudge judge(bytes, {PictureKind::indexed, -1, 100, 40, 100, 0});
    EXPECT_DOUBLE_EQ(judge.share_from(0), 1.0);
    EXPECT_DOUBLE_EQ(judge.share_from(12), 0.25);
    EXPECT_DOUBLE_EQ(judge.share_from(13), 0.0);
}

// A palette ends where a picture's indices do: a palette of 40 colours and
// a 0 rest, for pictures using all 40 or all but up to 16 (so also read an
// entry before); not for one using fewer, not read an entry or two on (its
// last used entries are the rest), not a ramp that goes on. A palette of 12
// colours and nothing after them ends there when its part ends there or
// the file does; not when a palette read from inside a part ends with it.
// A palette of 14 colours that other data follows (a word with bit 15 set)
// ends there for pictures using all of them or all but up to 4.
TEST(PaletteMatch, APaletteEndsWithAPicturesRangeOfIndices) {
    std::vector<std::uint8_t> bytes(3000, 0x55);
    auto put_word = [&](ByteOffset at, int word) {
        bytes[static_cast<std::size_t>(at)] = static_cast<std::uint8_t>(word >> 8);
        bytes[static_cast<std::size_t>(at + 1)] = static_cast<std::uint8_t>(word & 255);
    };
    const ByteOffset own = 100;
    for (int entry = 0; entry < 256; ++entry)
        put_word(own + 2 * entry, entry < 40 ? 0x0101 * (entry + 1) : 0);
    const ByteOffset ramp = 700;
    for (int entry = 0; entry < 256; ++entry) put_word(ramp + 2 * entry, entry * 0x7FFF / 255);
    const ByteOffset short_part = 1500;
    for (int entry = 0; entry < 12; ++entry) put_word(short_part + 2 * entry, 0x1000 + entry);
    const ByteOffset at_end = static_cast<ByteOffset>(bytes.size()) - 24;
    for (int entry = 0; entry < 12; ++entry) put_word(at_end + 2 * entry, 0x2000 + entry);
    const ByteOffset before_data = 2200;
    for (int entry = 0; entry < 14; ++entry) put_word(before_data + 2 * entry, 0x0300 + entry);
    put_word(before_data + 28, 0x83D8);
    // (A part that ends where a palette read from inside it would end is
    // no end of that palette.)
    const std::vector<ListedChunk> chunks{{ramp - 64, ramp + 24, true},
                                          {short_part, short_part + 24, true}};
    struct Case {
        ByteOffset offset;
        int entries_used;
        bool ends;
    };
    for (const Case& c :
         {Case{own, 40, true}, Case{own, 24, true}, Case{own, 20, false}, Case{own + 2, 40, false},
          Case{own + 4, 40, false}, Case{own - 2, 40, true}, Case{ramp, 12, false},
          Case{ramp, 256, false}, Case{short_part, 12, true}, Case{short_part, 11, true},
          Case{at_end, 12, true}, Case{ramp, 12, false}, Case{before_data, 14, true},
          Case{before_data, 10, true}, Case{before_data, 9, false}}) {
        EXPECT_EQ(palette_ends_with_range(bytes, chunks, c.offset, c.entries_used), c.ends)
            << "palette at " << c.offset << ", " << c.entries_used << " entries used";
    }
    EXPECT_FALSE(palette_ends_with_range(bytes, {}, short_part, 12));
}

// A fit measured only while it could still win is none only when the
// whole fit loses, and else the whole fit: for the picture's own palette
// and another's, against bars either side of their values.
TEST(PaletteMatch, AFitIsCutShortOnlyWhenItLoses) {
    const Scene scene = draw_scene(96, 64, 4);
    const Palette own = palette_for(scene, 200, 4);
    Builder file;
    file.add_noise(300, 4);
    const std::int64_t other = file.add_palette(palette_for(draw_scene(96, 64, 10), 200, 10));
    const std::int64_t own_offset = file.add_palette(own);
    const std::int64_t header = file.add_indexed(indexed_pixels(scene, own, 200));
    file.add_sound(2000, 4);
    const Candidate picture{PictureKind::indexed, -1, header, 96, 64, 0};
    const PaletteMatch whole_own = PaletteJudge(file.bytes(), picture).fit_at(own_offset);
    const PaletteMatch whole_other = PaletteJudge(file.bytes(), picture).fit_at(other);
    int cut = 0;
    for (const PaletteMatch& whole : {whole_own, whole_other}) {
        for (double apart : {-0.3, -0.05, -0.001, 0.0, 0.001, 0.05, 0.3}) {
            const double bar = whole.value() + apart;
            const PaletteJudge judge(file.bytes(), picture);
            const std::optional<PaletteMatch> match = judge.fit_unless(
                whole.offset, [&](const PaletteMatch& bound) { return bound.value() <= bar; });
            if (!match) {
                ++cut;
                EXPECT_LE(whole.value(), bar) << whole.offset << " " << apart;
                continue;
            }
            EXPECT_EQ(match->natural, whole.natural) << whole.offset << " " << apart;
            EXPECT_EQ(match->repeats, whole.repeats) << whole.offset << " " << apart;
        }
    }
    EXPECT_GT(cut, 2);
}

// Given no more places than it measures in full, the best among them is
// the one whose full fit has the highest value, and that fit itself; and
// every fit it made is the fit measured afresh. The places: palettes a few
// entries changed from the picture's own, and another picture's.
TEST(PaletteMatch, TheBestAmongFewPlacesIsTheirBestFit) {
    const Scene scene = draw_scene(96, 64, 5);
    const Palette own = palette_for(scene, 200, 5);
    Builder file;
    file.add_noise(301, 5);
    std::vector<ByteOffset> places;
    for (int changed : {0, 3, 12, 40}) {
        Palette palette = own;
        for (int k = 0; k < changed; ++k)
            std::swap(palette[static_cast<std::size_t>(7 * k % 200)],
                      palette[static_cast<std::size_t>((7 * k + 90) % 200)]);
        places.push_back(file.add_palette(palette));
        file.add_noise(50, static_cast<std::uint32_t>(changed));
    }
    places.push_back(file.add_palette(palette_for(draw_scene(96, 64, 9), 200, 9)));
    file.add_noise(200, 6);
    const std::int64_t header = file.add_indexed(indexed_pixels(scene, own, 200));
    file.add_sound(2000, 7);
    const Candidate picture{PictureKind::indexed, -1, header, 96, 64, 0};
    const PaletteJudge judge(file.bytes(), picture);
    const PaletteMatch best = judge.best_among(TopBitMap(file.bytes()), places);
    const PaletteJudge fresh(file.bytes(), picture);
    EXPECT_EQ(best.natural, fresh.fit_at(best.offset).natural);
    EXPECT_EQ(best.repeats, fresh.fit_at(best.offset).repeats);
    for (ByteOffset offset : places) {
        EXPECT_LE(fresh.fit_at(offset).value(), best.value()) << "palette at " << offset;
        EXPECT_EQ(judge.fit_at(offset).natural, fresh.fit_at(offset).natural) << offset;
    }
}

// Of the starts around a palette, a byte or a few entries off, and
// another picture's palette, the small sample of a picture looks most
// natural through its own palette where it starts; places whose words
// cannot hold the picture are none.
TEST(PaletteMatch, TheLikeliestPlaceIsThePicturesOwnPalette) {
    const Scene scene = draw_scene(80, 50, 8);
    const Palette own = palette_for(scene, 64, 8);
    Builder file;
    file.add_noise(301, 8);
    const std::int64_t other = file.add_palette(palette_for(draw_scene(80, 50, 3), 64, 3));
    file.add_noise(120, 9);
    const std::int64_t palette = file.add_palette(own);
    file.add_noise(200, 10);
    const std::int64_t header = file.add_indexed(indexed_pixels(scene, own, 64));
    file.add_noise(500, 11);
    const Candidate picture{PictureKind::indexed, -1, header, 80, 50, 0};
    const PaletteJudge judge(file.bytes(), picture);
    const TopBitMap top_bits(file.bytes());
    std::vector<ByteOffset> places{other};
    for (ByteOffset offset = palette - 8; offset <= palette + 8; ++offset) places.push_back(offset);
    EXPECT_EQ(judge.likeliest_among(top_bits, places), palette);
    EXPECT_EQ(judge.likeliest_among(top_bits, {header + 100, -4}), -1);
}

}  // namespace
