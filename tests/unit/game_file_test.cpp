/*
 * Packs pictures made in memory into a game file and reads the bytes back to check its truth
 * lines. The main test builds one plan per seed, passes it with a seeded stream to make_game_file,
 * finds the picture of each truth line by its size, and compares pixels, palette and borders using
 * a word reader of its own. Two smaller tests pin down the text form of truth lines and the format
 * of decoy palettes.
 */
#include "bench/find/game_file.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "bench/find/filler.h"
#include "bench/find/picture.h"
#include "bench/find/random_stream.h"

namespace {

using namespace find_bench;

// A small reference of the colour word, apart from the generator's own:
// two bytes, high byte first.
std::uint16_t word_at(const Bytes& file, long long offset) {
    // Reading with at() makes an offset outside the file throw, and a negative one too, since the
    // cast turns it into a huge number. The bytes 12 34 (hex) give 0x1234.
    return static_cast<std::uint16_t>(file.at(static_cast<std::size_t>(offset)) << 8 |
                                      file.at(static_cast<std::size_t>(offset + 1)));
}

// A picture of `colours` distinct words, the first at colour `first`, in
// diagonal bands.
Picture banded_picture(PictureKind kind, int width_px, int height_px, int first, int colours) {
    Picture picture{.kind = kind, .width_px = width_px, .height_px = height_px};
    for (int y = 0; y < height_px; ++y) {
        for (int x = 0; x < width_px; ++x) {
            const int colour = first + (x + 3 * y) % colours;
            // 37 is odd, so different colours stay different words under the 15-bit mask: colour 2
            // gives 79, colour 3 gives 116.
            picture.words.push_back(static_cast<std::uint16_t>((colour * 37 + 5) & 0x7FFF));
        }
    }
    return picture;
}

// Every combination of palette place, tail and order, with from no filler
// to many, and pictures that share a palette: the truth names where each
// picture's pixels and its palette lie, so that the pixels drawn through the
// palette are the picture's colours, and no picture runs on into a byte
// like its own first or last.
TEST(GameFile, TruthLocatesEveryPictureAndItsPalette) {
    const Picture alone = banded_picture(PictureKind::indexed, 13, 20, 0, 16);
    // The sharing pair uses colours 0 to 57 and 50 to 145. They overlap and need 146 words
    // together, which fits the 256 entries a byte can index.
    const Picture shared_first = banded_picture(PictureKind::indexed, 40, 7, 0, 100);
    const Picture shared_second = banded_picture(PictureKind::indexed, 9, 30, 50, 100);
    const Picture direct = banded_picture(PictureKind::direct, 11, 9, 0, 200);
    const Picture foreign = banded_picture(PictureKind::indexed, 8, 8, 7, 30);
    // A truth line does not say which picture it is for, so the size has to tell: no two pictures
    // placed in the file may agree in both width and height.
    std::map<std::pair<int, int>, const Picture*> by_size;
    for (const Picture* picture : {&alone, &shared_first, &shared_second, &direct}) {
        by_size[{picture->width_px, picture->height_px}] = picture;
    }

    for (int seed = 0; seed < 240; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        const auto place = static_cast<PalettePlace>(seed % palette_place_count);
        const auto tail = static_cast<PaletteTail>(seed / palette_place_count % palette_tail_count);
        // The order moves on once every 12 seeds, so seeds 0 to 11 share one order while place and
        // tail vary within them.
        const auto order = static_cast<PaletteOrder>(seed / 12 % palette_order_count);
        const auto other_place = static_cast<PalettePlace>((seed + 1) % palette_place_count);
        const GamePlan plan{.groups = {{{&alone}, order, tail, place},
                                       {{&shared_first, &shared_second}, order, tail, other_place},
                                       {{&direct}}},
                            .foreign_palettes = {&foreign},
                            .filler_count = seed % 7,
                            .decoy_palette_count = 2};
        // The stream starts from the loop's seed as well, so the seed in the trace message is
        // enough to repeat a failing file.
        RandomStream random(static_cast<std::uint64_t>(seed));
        const GameFile file = make_game_file(plan, random);
        const auto size = static_cast<long long>(file.bytes.size());

        // One line per placed picture: the foreign palette, the fillers and the decoys must add
        // none.
        ASSERT_EQ(file.truth.size(), 4u);
        std::map<const Picture*, long long> palette_of;
        for (const TruthLine& line : file.truth) {
            const Picture& picture = *by_size.at({line.width_px, line.height_px});
            ASSERT_EQ(line.kind, picture.kind);
            const long long pixel_bytes = static_cast<long long>(picture.words.size()) *
                                          (picture.kind == PictureKind::direct ? 2 : 1);
            const long long end = line.header + pixel_bytes;
            // An ASSERT, because the pixel loop below indexes the bytes without a range check.
            ASSERT_LE(end, size);
            for (std::size_t i = 0; i < picture.words.size(); ++i) {
                const auto at = static_cast<long long>(i);
                // Palette locations count from 1 and entries take two bytes: with location 257,
                // index 5 is the word at offset 256 + 10 = 266.
                const std::uint16_t word =
                    picture.kind == PictureKind::direct
                        ? word_at(file.bytes, line.header + 2 * at)
                        : word_at(file.bytes,
                                  line.palette_location - 1 +
                                      2 * file.bytes[static_cast<std::size_t>(line.header + at)]);
                ASSERT_EQ(word, picture.words[i]) << "pixel " << i;
            }
            // A picture at offset 0 has no byte before it to compare.
            if (line.header > 0) {
                EXPECT_NE(file.bytes[static_cast<std::size_t>(line.header - 1)],
                          file.bytes[static_cast<std::size_t>(line.header)]);
            }
            // `end` is one past the last pixel byte, so a picture that closes the file has no
            // neighbour there.
            if (end < size) {
                EXPECT_NE(file.bytes[static_cast<std::size_t>(end)],
                          file.bytes[static_cast<std::size_t>(end - 1)]);
            }
            if (picture.kind == PictureKind::direct) {
                EXPECT_EQ(line.palette_location, 0);
                continue;
            }
            palette_of[&picture] = line.palette_location;
            // Only the first group was planned with `place`; both sharing pictures went into the
            // group with `other_place`.
            const PalettePlace placed = &picture == &alone ? place : other_place;
            const bool before =
                placed == PalettePlace::just_before || placed == PalettePlace::far_before;
            if (before) {
                EXPECT_LT(line.palette_location - 1, line.header);
            } else {
                EXPECT_GE(line.palette_location - 1, end);
            }
        }
        EXPECT_EQ(palette_of.at(&shared_first), palette_of.at(&shared_second));
        EXPECT_NE(palette_of.at(&alone), palette_of.at(&shared_first));
    }
}

TEST(GameFile, TruthLinesAreTheFindersColumnsWithoutTheScore) {
    const std::vector<TruthLine> truth = {{PictureKind::indexed, 257, 960, 320, 200},
                                          {PictureKind::direct, 0, 7, 9, 228}};
    // A direct picture prints a dash for its palette, and the dash stays when a base offset is
    // added: 1000 moves 257 to 1257 and 960 to 1960 but leaves the sizes alone.
    EXPECT_EQ(truth_lines(truth), "indexed\t257\t960\t320\t200\ndirect\t-\t7\t9\t228\n");
    EXPECT_EQ(truth_lines(truth, 1000), "indexed\t1257\t1960\t320\t200\ndirect\t-\t1007\t9\t228\n");
}

TEST(GameFile, DecoyPalettesAre256ColourWordsWithBit15Clear) {
    for (int kind = 0; kind < decoy_palette_count; ++kind) {
        SCOPED_TRACE("decoy " + std::to_string(kind));
        RandomStream random(3);
        const Bytes palette = make_decoy_palette(static_cast<DecoyPalette>(kind), random);
        // 256 entries of two bytes. The loop steps over the high bytes, whose top bit is bit 15 of
        // the word.
        ASSERT_EQ(palette.size(), 512u);
        for (std::size_t i = 0; i < palette.size(); i += 2)
            EXPECT_EQ(palette[i] & 0x80, 0) << "entry " << i / 2;
    }
    RandomStream random(3);
    const Bytes grey = make_decoy_palette(DecoyPalette::grey_ramp, random);
    EXPECT_EQ(word_at(grey, 0), 0x0000);
    EXPECT_EQ(word_at(grey, 510), 0x7FFF);
}

}  // namespace
