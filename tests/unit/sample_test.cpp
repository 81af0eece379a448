/*
 * Checks the generated sample files byte by byte: sizes and hashes, the part directory, the
 * palette, picture and tiles, and the raw RGB made from them. Each test builds its own files
 * through the sample generator, so no state passes between tests and they can run in any order.
 * Colour words are decoded by word_levels_at, apart from the generator, so the palette and RGB
 * tests compare two separate readings. Where a test follows pixels, it goes from the picture byte
 * to the palette entry to the colour levels.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "samples/direct_picture.h"
#include "samples/sample_file.h"
#include "samples/sample_font.h"
#include "samples/sample_layout.h"
#include "samples/sample_palette.h"
#include "samples/sample_picture.h"
#include "samples/sample_tiles.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// Both steps, the xor and the multiply modulo 2^64, can be undone, so changing any single byte
// always changes the result. An empty span gives the starting value.
std::uint64_t fnv1a_64(std::span<const std::uint8_t> bytes) {
    std::uint64_t hash = 14695981039346656037ull;
    for (std::uint8_t byte : bytes) {
        hash ^= byte;
        hash *= 1099511628211ull;
    }
    return hash;
}

// A small reference of the colour word, apart from the generator's own:
// high byte first, red in bits 0-4, green 5-9, blue 10-14.
sample::Levels word_levels_at(const Bytes& file, int position) {
    // `position` counts bytes from one and names the high byte: position 1 reads file[0] and
    // file[1], and 0 would index before the start. The bytes 0x30 0x62 make 12386, which is red 2,
    // green 3, blue 12.
    const int word = file[position - 1] * 256 + file[position];
    return {word & 31, (word >> 5) & 31, (word >> 10) & 31};
}

// Both coordinates count from zero and are not range-checked: an x equal to the width reads the
// first pixel of the next row.
std::uint8_t picture_byte(const Bytes& file, int x, int y) {
    return file[sample_picture_header + y * sample_picture_width_px +
                x];  // position header + 1 + ...
}

TEST(SampleFiles, KeepTheirDocumentedSizesAndBytes) {
    const Bytes sample_file = sample::make_sample_file();
    const Bytes direct_file = sample::make_direct_file();
    // The sizes are checked apart from the hashes, so a change of length shows as such and not
    // only as a different hash.
    EXPECT_EQ(sample_file.size(), std::size_t{sample_file_size_bytes});
    EXPECT_EQ(direct_file.size(), std::size_t{direct_file_size_bytes});
    // A change to the drawing changes these on purpose: check the preview
    // and the documented numbers, then update them.
    EXPECT_EQ(fnv1a_64(sample_file), 0xe85de074a2999e01ull) << std::hex << fnv1a_64(sample_file);
    EXPECT_EQ(fnv1a_64(direct_file), 0xe9a34d62a78c85c0ull) << std::hex << fnv1a_64(direct_file);
}

TEST(SampleFiles, StartWithAHeaderWhoseDirectoryNamesTheParts) {
    const Bytes file = sample::make_sample_file();
    EXPECT_EQ(std::string(file.begin(), file.begin() + 4), "ZSMP");
    struct Part {
        const char* name;
        int offset;
        int size;
    };
    // Each part starts where the one before it ends: 256 + 512 = 768, 768 + 192 = 960, 960 + 64000
    // = 64960. Resizing one part moves all those after it.
    const Part parts[] = {
        {"PAL ", 256, 512},
        {"MAP ", 768, 192},
        {"PIC ", 960, 64000},
        {"TILE", 64960, 5120},
    };
    // For the offset 64960 the four bytes are 0, 0, 253, 192: 253 * 256 + 192.
    auto big_endian = [&](int at) {
        return file[at] << 24 | file[at + 1] << 16 | file[at + 2] << 8 | file[at + 3];
    };
    for (int index = 0; index < 4; ++index) {
        // Entries begin at bytes 8, 20, 32 and 44, each a four-character name, a four-byte offset
        // and a four-byte size. Shorter names are filled with spaces, so the names in `parts` need
        // theirs too.
        const int entry = 8 + index * 12;
        EXPECT_EQ(std::string(file.begin() + entry, file.begin() + entry + 4), parts[index].name);
        EXPECT_EQ(big_endian(entry + 4), parts[index].offset) << parts[index].name;
        EXPECT_EQ(big_endian(entry + 8), parts[index].size) << parts[index].name;
    }
}

TEST(SampleFiles, HoldThePaletteAtItsLocationHighByteFirst) {
    const Bytes file = sample::make_sample_file();
    struct Case {
        int entry;
        sample::Levels levels;
    };
    const Case cases[] = {
        {0, {0, 0, 0}},      // black, under the inspector's status text
        {15, {31, 31, 31}},  // white, the status text itself
        {9, {10, 10, 31}},   // blue
        {16, {2, 3, 12}},    // the sky at the top
        {47, {31, 21, 12}},  // the sky at the horizon
        {48, {31, 31, 27}},  // the sun's core
        {208, {31, 0, 0}},   // the colour wheel starts at red
        {224, {0, 31, 0}},   // and passes green a third of the way round
    };
    for (const Case& c : cases) {
        EXPECT_EQ(word_levels_at(file, sample_palette_location + 2 * c.entry), c.levels) << c.entry;
    }
    // The cases above pin a few colours to fixed levels; this loop ties all 256 entries in the
    // file to the generator's own words.
    const auto words = sample::sample_palette_words();
    for (int entry = 0; entry < 256; ++entry) {
        const int position = sample_palette_location + 2 * entry;
        EXPECT_EQ(word_levels_at(file, position), sample::levels_of(words[entry])) << entry;
        // Needs a check of its own, since word_levels_at masks bit 15 out and would not notice it
        // set.
        EXPECT_LT(file[position - 1], 0x80) << "bit 15 is unused";
    }
}

TEST(SampleFiles, HoldThePictureAfterTheHeaderAndTheTilesAfterIt) {
    const Bytes file = sample::make_sample_file();
    const Bytes picture = sample::draw_sample_picture();
    const Bytes tiles = sample::draw_sample_tiles();
    // The size has to be asserted first: std::equal is given no end for the file, so it reads as
    // many bytes there as the picture has.
    ASSERT_EQ(picture.size(), std::size_t{sample_picture_width_px * sample_picture_height_px});
    EXPECT_TRUE(std::equal(picture.begin(), picture.end(), file.begin() + sample_picture_header));
    ASSERT_EQ(tiles.size(), std::size_t{sample_tile_count * sample_tile_bytes});
    EXPECT_TRUE(std::equal(tiles.begin(), tiles.end(), file.begin() + sample_tile_header));

    struct Point {
        int x;
        int y;
        int entry;
        const char* what;
    };
    // The last three points sit on and beside one corner of the letter, so a banner drawn one
    // pixel too far left or right fails.
    const Point points[] = {
        {0, 0, sample::palette::sky.first, "sky at the top left"},
        {236, 112, sample::palette::sun.first, "the sun's centre"},
        {0, 199, sample::palette::navy, "the banner"},
        {40, 184, sample::palette::sun.first, "the top left of the banner's Z"},
        {41, 185, sample::palette::sun.at(2, 16), "lower in the banner's Z, lighter"},
        {39, 184, sample::palette::navy, "left of the banner's Z"},
    };
    for (const Point& point : points) {
        EXPECT_EQ(picture_byte(file, point.x, point.y), point.entry) << point.what;
    }
}

TEST(SampleFiles, DrawTheTileTextInLetterTiles) {
    const Bytes file = sample::make_sample_file();
    const std::string text = "ZORVANIK SAMPLE - 80 TILES OF 8X8 PIXELS";
    for (std::size_t letter = 0; letter < text.size(); ++letter) {
        // The text is 40 characters long and starts at tile 40, so it fills tiles 40 to 79, the
        // last of the 80.
        const int tile_start =
            sample_tile_header + (40 + static_cast<int>(letter)) * sample_tile_bytes;
        const sample::GlyphRows rows = sample::glyph_of(text[letter]);
        for (int y = 0; y < 8; ++y) {
            for (int x = 0; x < 8; ++x) {
                // The high bit of a glyph row is its leftmost pixel: 0xFE sets x 0 to 6 and leaves
                // x 7 clear.
                const bool set = (rows[y] & (0x80 >> x)) != 0;
                EXPECT_EQ(file[tile_start + y * 8 + x],
                          set ? sample::palette::white : sample::palette::navy)
                    << "tile " << 40 + letter << " at " << x << "," << y;
            }
        }
    }
    // The loop takes its expected pixels from glyph_of itself, so a wrong font would pass it; this
    // fixed row ties the font down.
    EXPECT_EQ(sample::glyph_of('Z')[0], 0xFE);
}

TEST(SampleFiles, LookPlainlyWrongWithThePaletteOneByteOff) {
    const Bytes file = sample::make_sample_file();
    // One byte on, a word joins the low byte of one entry to the high byte of the next. Entry 15
    // (0x7FFF) followed by entry 16 (0x3062) reads as 0xFF30, so white turns into levels 16, 25,
    // 31.
    auto levels_with_palette_at = [&](int location, int pixel) {
        return word_levels_at(file, location + 2 * file[sample_picture_header + pixel]);
    };
    int changed = 0;
    const int pixels = sample_picture_width_px * sample_picture_height_px;
    for (int pixel = 0; pixel < pixels; ++pixel) {
        if (!(levels_with_palette_at(sample_palette_location + 1, pixel) ==
              levels_with_palette_at(sample_palette_location, pixel))) {
            ++changed;
        }
    }
    // Not every pixel has to change, as a shifted word can decode to the same levels. Of 64000
    // pixels, more than 57600 must differ.
    EXPECT_GT(changed, pixels * 9 / 10);
}

TEST(SampleRgb, IsWhatTheConvertersWriteFromTheSampleFiles) {
    const Bytes file = sample::make_sample_file();
    const Bytes raw = sample::sample_raw_rgb();
    // The conversion runs from the picture's header to the end of the file, so the tile bytes
    // become pixels too, three output bytes for each.
    ASSERT_EQ(raw.size(), std::size_t{3 * (sample_file_size_bytes - sample_picture_header)});
    for (std::size_t pixel = 0; pixel * 3 < raw.size(); ++pixel) {
        const sample::Levels levels =
            word_levels_at(file, sample_palette_location + 2 * file[sample_picture_header + pixel]);
        // Levels 0 to 31 are scaled by 8 and not stretched to 255, so full red is 248.
        ASSERT_EQ(raw[3 * pixel], 8 * levels.red) << pixel;
        ASSERT_EQ(raw[3 * pixel + 1], 8 * levels.green) << pixel;
        ASSERT_EQ(raw[3 * pixel + 2], 8 * levels.blue) << pixel;
    }

    const Bytes direct = sample::make_direct_file();
    const Bytes direct_raw = sample::direct_raw_rgb();
    ASSERT_EQ(direct_raw.size(),
              std::size_t{3 * direct_picture_width_px * direct_picture_height_px});
    for (std::size_t pixel = 0; pixel * 3 < direct_raw.size(); ++pixel) {
        // The direct file has no header: pixel 0 is the word at position 1, bytes 0 and 1, and
        // each pixel after it lies two bytes on.
        const sample::Levels levels = word_levels_at(direct, static_cast<int>(2 * pixel + 1));
        ASSERT_EQ(direct_raw[3 * pixel], 8 * levels.red) << pixel;
        ASSERT_EQ(direct_raw[3 * pixel + 1], 8 * levels.green) << pixel;
        ASSERT_EQ(direct_raw[3 * pixel + 2], 8 * levels.blue) << pixel;
    }
    // The band of hues along the bottom starts at pure red.
    const int bottom_left = 2 * (direct_picture_height_px - 1) * direct_picture_width_px + 1;
    EXPECT_EQ(word_levels_at(direct, bottom_left), (sample::Levels{31, 0, 0}));
}

}  // namespace
