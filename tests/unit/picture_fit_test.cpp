#include "zorvanik-find/picture_fit.h"

#include <gtest/gtest.h>

#include <random>

namespace {

// A fit through the tally of the first pairs is the fit through those pairs
// themselves, to the bit: for no pairs, a few, and more than there are, over
// pairs that repeat in both orders and values whose low bytes are equal.
TEST(PictureFit, TallyFitsAsThePairs) {
    std::mt19937 random(7);
    auto value = [&] {
        const auto small = static_cast<std::uint16_t>(random() % 6);
        return random() % 8 == 0 ? static_cast<std::uint16_t>(small + 256) : small;
    };
    PixelPairs pairs;
    for (auto* kind : {&pairs.across, &pairs.down, &pairs.random}) {
        for (int k = 0; k < 150; ++k) kind->push_back({value(), value()});
    }
    PackedPalette palette{};
    for (PackedColour& colour : palette)
        colour = packed_of_word(static_cast<std::uint16_t>(random() & 0x7FFF));

    const std::vector<int> counts = {0, 3, 64, 150, 400};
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
        const Fit expected = fit_through_palette(first, palette);
        const Fit tallied = fit_through_palette(tallies[k], palette);
        EXPECT_EQ(tallied.natural, expected.natural) << counts[k];
        EXPECT_EQ(tallied.coherent, expected.coherent) << counts[k];
        const Fit entries = fit_through_entries(tallies[k], palette.data(), 1);
        EXPECT_EQ(entries.natural, expected.natural) << counts[k];
    }
}

}  // namespace
