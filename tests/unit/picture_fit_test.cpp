#include "zorvanik-find/picture_fit.h"

#include <gtest/gtest.h>

#include <random>

namespace {

// A fit through the tally of the first pairs is the fit through those pairs
// themselves, to the bit, palette by palette or through palettes side by
// side: for no pairs, a few, more than the columns add up at once, and more
// than there are, over pairs that repeat in both orders and values whose
// low bytes are equal.
TEST(PictureFit, TalliesFitAsThePairs) {
    std::mt19937 random(7);
    auto value = [&] {
        const auto small = static_cast<std::uint16_t>(random() % 6);
        return random() % 8 == 0 ? static_cast<std::uint16_t>(small + 256) : small;
    };
    PixelPairs pairs;
    for (auto* kind : {&pairs.across, &pairs.down, &pairs.random}) {
        for (int k = 0; k < 900; ++k) kind->push_back({value(), value()});
    }
    constexpr int palettes = 3;
    std::array<PaletteLevels, palettes> levels{};
    std::array<std::vector<std::uint8_t>, 3> columns;
    for (std::vector<std::uint8_t>& column : columns) column.resize(256 * palettes);
    for (int p = 0; p < palettes; ++p) {
        for (std::size_t entry = 0; entry < 256; ++entry) {
            const Levels colour = levels_of_word(static_cast<std::uint16_t>(random() & 0x7FFF));
            levels[static_cast<std::size_t>(p)][entry] = colour;
            const std::size_t at = entry * palettes + static_cast<std::size_t>(p);
            columns[0][at] = colour.red;
            columns[1][at] = colour.green;
            columns[2][at] = colour.blue;
        }
    }
    const PaletteColumns side_by_side{columns[0].data(), columns[1].data(), columns[2].data(),
                                      palettes, palettes};

    const std::vector<int> counts = {0, 3, 64, 150, 800, 2000};
    const std::vector<PairTally> tallies = tallies_of(pairs, counts);
    ASSERT_EQ(tallies.size(), counts.size());
    for (std::size_t k = 0; k < counts.size(); ++k) {
        PixelPairs first;
        for (auto [from, to] :
             {std::pair{&pairs.across, &first.across}, std::pair{&pairs.down, &first.down},
              std::pair{&pairs.random, &first.random}}) {
            to->assign(from->begin(),
                       from->begin() + std::min<std::ptrdiff_t>(counts[k], std::ssize(*from)));
        }
        // All three palettes wanted, and then only the last.
        std::vector<Fit> fits;
        fit_through_columns(tallies[k], side_by_side, {0, 1, 2}, fits);
        ASSERT_EQ(fits.size(), static_cast<std::size_t>(palettes));
        std::vector<Fit> last;
        fit_through_columns(tallies[k], side_by_side, {2}, last);
        ASSERT_EQ(last.size(), static_cast<std::size_t>(palettes));
        EXPECT_EQ(last[2].natural, fits[2].natural);
        EXPECT_EQ(last[2].coherent, fits[2].coherent);
        for (std::size_t p = 0; p < palettes; ++p) {
            PackedPalette palette{};
            for (std::size_t entry = 0; entry < 256; ++entry)
                palette[entry] = packed_of_levels(levels[p][entry]);
            const Fit expected = fit_through_palette(first, palette);
            const Fit tallied = fit_through_palette(tallies[k], palette);
            EXPECT_EQ(tallied.natural, expected.natural) << counts[k];
            EXPECT_EQ(tallied.coherent, expected.coherent) << counts[k];
            EXPECT_EQ(fits[p].natural, expected.natural) << counts[k] << " " << p;
            EXPECT_EQ(fits[p].coherent, expected.coherent) << counts[k] << " " << p;
        }
    }
}

}  // namespace

namespace {

// A sample's pairs are neighbours as their kind says: in a picture whose
// pixels hold their column (plus one), pixels side by side are one apart
// and pixels one above the other equal; pixels past the file's end read 0,
// and none inside does. The entries the picture needs are as few as hold
// its indices (those 0s among them): 16, 64 or 256.
TEST(PictureFit, SampledPairsAreNeighbours) {
    struct Case {
        int width;
        int rows_in_file;  // of the picture's 40
        int entries;
    };
    for (const Case& c : {Case{15, 40, 16}, Case{50, 40, 64}, Case{200, 40, 256}, Case{15, 25, 16},
                          Case{200, 12, 256}}) {
        SCOPED_TRACE(testing::Message() << c.width << " px, " << c.rows_in_file << " rows");
        constexpr int header = 7;
        std::vector<std::uint8_t> bytes(header, 0xEE);
        for (int row = 0; row < c.rows_in_file; ++row) {
            for (int x = 0; x < c.width; ++x) bytes.push_back(static_cast<std::uint8_t>(x + 1));
        }
        const Candidate picture{PictureKind::indexed, -1, header, c.width, 40, 0};
        const PixelPairs& pairs = sample_pixel_pairs(bytes, picture, 300);
        ASSERT_EQ(pairs.across.size(), 300u);
        ASSERT_EQ(pairs.down.size(), 300u);
        ASSERT_EQ(pairs.random.size(), 300u);
        const bool whole = c.rows_in_file == 40;
        long zeros = 0;
        for (const PixelPair& pair : pairs.across) {
            zeros += (pair.first == 0) + (pair.second == 0);
            if (pair.first != 0 && pair.second != 0) {
                EXPECT_EQ(pair.second, pair.first + 1);
            }
        }
        for (const PixelPair& pair : pairs.down) {
            zeros += (pair.first == 0) + (pair.second == 0);
            if (pair.first != 0 && pair.second != 0) {
                EXPECT_EQ(pair.second, pair.first);
            }
        }
        for (const PixelPair& pair : pairs.random) {
            zeros += (pair.first == 0) + (pair.second == 0);
            EXPECT_LE(pair.first, c.width);
            EXPECT_LE(pair.second, c.width);
        }
        EXPECT_EQ(zeros > 0, !whole);
        EXPECT_EQ(pairs.entries_used, c.entries);
    }
}

}  // namespace
