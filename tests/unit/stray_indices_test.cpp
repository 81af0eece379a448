#include "zorvanik-find/stray_indices.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct Counts {
    std::array<long, 256> uses{};
    std::vector<int> used;
    void add(int index, long count) {
        uses[static_cast<std::size_t>(index)] += count;
        used.push_back(index);
    }
};

// A picture's own indices, each seen some tens or hundreds of times, and
// the bytes of other data at the stretch's ends, each seen a few times.
Counts picture_and_strays(int colours, const std::vector<int>& strays, long stray_count) {
    Counts counts;
    for (int index = 0; index < colours; ++index) counts.add(index, 40 + 37 * (index % 5));
    for (int index : strays) counts.add(index, stray_count);
    return counts;
}

// Of a picture of few colours, the thin scatter of other indices that noise
// at the stretch's ends brings is stray; the rare colours of a picture of
// many, two groups of colours each seen often, a stray byte or two, and
// strays so many that they are a share of the stretch of their own are not.
TEST(StrayIndices, TellsAPicturesOwnIndicesFromStrayBytes) {
    const std::vector<int> scattered = {20, 37, 59, 77, 92, 105, 131, 150, 171, 188, 203, 230, 250};
    struct Case {
        std::string name;
        Counts counts;
        std::size_t own;
    };
    Counts many;
    for (int index = 0; index < 150; ++index) many.add(index, index < 120 ? 30 : 2);
    Counts groups = picture_and_strays(16, {}, 0);
    for (int index = 200; index < 216; ++index) groups.add(index, 50);
    const Case cases[] = {
        {"14 colours and noise", picture_and_strays(14, scattered, 3), 14},
        {"40 colours and noise", picture_and_strays(40, {70, 99, 140, 181, 222, 247}, 2), 40},
        {"the rare colours of many", many, 150},
        {"two groups of colours", groups, 32},
        {"a stray byte or two", picture_and_strays(14, {90, 200}, 3), 16},
        {"strays too many", picture_and_strays(14, scattered, 30), 27},
        {"more than 64 colours", picture_and_strays(80, {120, 160, 190, 220, 250}, 2), 85},
    };
    for (const Case& c : cases)
        EXPECT_EQ(own_indices(c.counts.uses, c.counts.used), c.own) << c.name;
}

}  // namespace
