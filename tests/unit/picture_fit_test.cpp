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
