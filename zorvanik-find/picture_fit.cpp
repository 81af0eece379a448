#include "zorvanik-find/picture_fit.h"

#include <algorithm>
#include <cstdlib>

#include "zorvanik-find/picks.h"
#include "zorvanik-find/wide_loop.h"

namespace {

struct Totals {
    double unlike_sum = 0;
    long unlike = 0;
    double all_sum = 0;
    long all = 0;
};

template <typename Colour>
Totals total(const PairTally::Kind& pairs, Colour&& colour) {
    Totals totals;
    totals.all = pairs.all;
    totals.unlike = pairs.unlike_count;
    long distances = 0;
    for (const CountedPair& pair : pairs.unlike)
        distances += pair.count * packed_distance(colour(pair.first), colour(pair.second));
    totals.all_sum = static_cast<double>(distances);
    totals.unlike_sum = totals.all_sum;
    return totals;
}

// packed_distance level by level, which the compiler widens.
inline int lane_distance(PackedColour a, PackedColour b) {
    const PackedColour lanes = (a | 0x20820u) - b;
    const int red = static_cast<int>(lanes & 63) - 32;
    const int green = static_cast<int>(lanes >> 6 & 63) - 32;
    const int blue = static_cast<int>(lanes >> 12) - 32;
    return std::abs(red) + std::abs(green) + std::abs(blue);
}

Totals totals_of_sums(std::size_t pairs, long distances, long unlike) {
    Totals totals;
    totals.all = static_cast<long>(pairs);
    totals.unlike = unlike;
    totals.all_sum = static_cast<double>(distances);
    totals.unlike_sum = totals.all_sum;
    return totals;
}

// The pairs through a palette and as colour words, each a widened loop:
// the colours of many pairs are looked up or unpacked at a time. Equal
// values are the same colour through any palette, 0 apart: added in all
// the same, not branched around.
WIDE_LOOP Totals total_through(const std::vector<PixelPair>& pairs, const PackedColour* palette) {
    long distances = 0;
    long unlike = 0;
    for (const PixelPair& pair : pairs) {
        distances += lane_distance(palette[pair.first & 255], palette[pair.second & 255]);
        unlike += pair.first != pair.second;
    }
    return totals_of_sums(pairs.size(), distances, unlike);
}

WIDE_LOOP Totals total_direct(const std::vector<PixelPair>& pairs) {
    long distances = 0;
    long unlike = 0;
    for (const PixelPair& pair : pairs) {
        distances += lane_distance(packed_of_word(pair.first), packed_of_word(pair.second));
        unlike += pair.first != pair.second;
    }
    return totals_of_sums(pairs.size(), distances, unlike);
}

// A tally's pairs through a palette, a widened loop as total_through.
WIDE_LOOP Totals tally_through(const PairTally::Kind& pairs, const PackedColour* palette) {
    long distances = 0;
    for (const CountedPair& pair : pairs.unlike)
        distances += pair.count * lane_distance(palette[pair.first], palette[pair.second]);
    Totals totals = totals_of_sums(0, distances, pairs.unlike_count);
    totals.all = pairs.all;
    return totals;
}

// The tallies of one kind of pairs: of the first counts[0] pairs, of the
// first counts[1] and so on, in one pass over them.
void tally_kind(const std::vector<PixelPair>& pairs, const std::vector<int>& counts,
                std::vector<PairTally>& tallies, PairTally::Kind PairTally::*kind_of) {
    // Where each two indices are in the tally: a table of open addresses,
    // key + 1 (0 for a free slot) and the place in kind.unlike, at least
    // twice as many as there are pairs, and so never full, and for a sample
    // small enough to stay in the nearest cache. (Only as many pairs as the
    // largest count are tallied.)
    const int largest_count = counts.empty() ? 0 : *std::max_element(counts.begin(), counts.end());
    const std::size_t most = std::min<std::size_t>(
        {pairs.size(), static_cast<std::size_t>(std::max(0, largest_count)), 32768});
    int bits = 6;
    while ((std::size_t{1} << bits) < 2 * most) ++bits;
    const std::size_t slots = std::size_t{1} << bits;
    thread_local std::vector<std::uint32_t> keys;
    thread_local std::vector<std::uint16_t> places;
    keys.assign(slots, 0);
    places.resize(slots);
    PairTally::Kind kind;
    std::size_t k = 0;
    for (std::size_t which = 0; which < counts.size(); ++which) {
        const auto taken = std::max(
            k, std::min(pairs.size(), static_cast<std::size_t>(std::max(0, counts[which]))));
        for (; k < taken; ++k) {
            const PixelPair& pair = pairs[k];
            if (pair.first == pair.second) continue;
            ++kind.unlike_count;
            const int one = pair.first & 255;
            const int other = pair.second & 255;
            const int low = std::min(one, other);
            const int high = std::max(one, other);
            const auto key = static_cast<std::uint32_t>(low << 8 | high) + 1;
            std::size_t slot = (key * 0x9E3779B1u) >> (32 - bits);
            while (keys[slot] != 0 && keys[slot] != key) slot = (slot + 1) & (slots - 1);
            if (keys[slot] == key) {
                ++kind.unlike[places[slot]].count;
            } else {
                keys[slot] = key;
                places[slot] = static_cast<std::uint16_t>(kind.unlike.size());
                kind.unlike.push_back(
                    {static_cast<std::uint8_t>(low), static_cast<std::uint8_t>(high), 1});
            }
        }
        kind.all = static_cast<long>(taken);
        tallies[which].*kind_of = kind;
    }
}

double one_less_ratio(double part, double whole) {
    if (whole <= 0) return 0;
    return std::clamp(1.0 - part / whole, 0.0, 1.0);
}

Fit fit_of(const Totals& across, const Totals& down, const Totals& random) {
    Fit fit;
    const long unlike = across.unlike + down.unlike;
    if (unlike > 0 && random.unlike > 0) {
        fit.natural =
            one_less_ratio((across.unlike_sum + down.unlike_sum) / static_cast<double>(unlike),
                           random.unlike_sum / static_cast<double>(random.unlike));
    }
    if (down.all > 0 && random.all > 0) {
        fit.coherent = one_less_ratio(down.all_sum / static_cast<double>(down.all),
                                      random.all_sum / static_cast<double>(random.all));
    }
    return fit;
}

template <typename Pairs, typename Colour>
Fit fit_with(const Pairs& pairs, Colour&& colour) {
    return fit_of(total(pairs.across, colour), total(pairs.down, colour),
                  total(pairs.random, colour));
}

// The distances of one kind of pairs through every palette of `columns`,
// added into sums[k]: palette by palette in the inner loop, which the
// compiler widens to many palettes a step.
WIDE_LOOP void add_column_distances(const PairTally::Kind& kind, const PaletteColumns& columns,
                                    std::uint16_t* sums) {
    const auto count = static_cast<std::size_t>(columns.count);
    for (const CountedPair& pair : kind.unlike) {
        const std::size_t first = pair.first * columns.entry_step;
        const std::size_t second = pair.second * columns.entry_step;
        const std::uint8_t* red_a = columns.red + first;
        const std::uint8_t* red_b = columns.red + second;
        const std::uint8_t* green_a = columns.green + first;
        const std::uint8_t* green_b = columns.green + second;
        const std::uint8_t* blue_a = columns.blue + first;
        const std::uint8_t* blue_b = columns.blue + second;
        const auto times = static_cast<std::uint16_t>(pair.count);
        for (std::size_t k = 0; k < count; ++k) {
            const auto distance = static_cast<std::uint8_t>(level_distance(red_a[k], red_b[k]) +
                                                            level_distance(green_a[k], green_b[k]) +
                                                            level_distance(blue_a[k], blue_b[k]));
            sums[k] = static_cast<std::uint16_t>(sums[k] + times * distance);
        }
    }
}

Totals totals_of(const PairTally::Kind& kind, long sum) {
    Totals totals;
    totals.all = kind.all;
    totals.unlike = kind.unlike_count;
    totals.all_sum = static_cast<double>(sum);
    totals.unlike_sum = totals.all_sum;
    return totals;
}

}  // namespace

namespace {

// `count` pairs of each kind, picked the same way on every run, of the
// picture's pixels that `value_at` reads by their number row by row.
template <typename Value>
void pick_pairs(const Candidate& picture, int count, PixelPairs& pairs, Value&& value_at) {
    const int width = picture.width_px;
    const int height = picture.height_px;
    auto value = [&](std::int64_t x, std::int64_t y) { return value_at(y * width + x); };
    Picks picks(static_cast<std::uint64_t>(picture.header) * 2654435761u +
                static_cast<std::uint64_t>(width));
    const auto pixels = static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height);
    // (Each kind's room made once, and the pairs written into it.)
    const auto made = static_cast<std::size_t>(std::max(0, count));
    for (std::vector<PixelPair>* kind : {&pairs.across, &pairs.down, &pairs.random})
        kind->resize(made);
    for (std::size_t k = 0; k < made; ++k) {
        const auto x =
            static_cast<std::int64_t>(picks.below(static_cast<std::uint64_t>(width - 1)));
        const auto y = static_cast<std::int64_t>(picks.below(static_cast<std::uint64_t>(height)));
        pairs.across[k] = {value(x, y), value(x + 1, y)};
        const auto column =
            static_cast<std::int64_t>(picks.below(static_cast<std::uint64_t>(width)));
        const auto row =
            static_cast<std::int64_t>(picks.below(static_cast<std::uint64_t>(height - 1)));
        pairs.down[k] = {value(column, row), value(column, row + 1)};
        const auto one = static_cast<std::int64_t>(picks.below(pixels));
        const auto other = static_cast<std::int64_t>(picks.below(pixels));
        pairs.random[k] = {value_at(one), value_at(other)};
    }
}

// How many of the values in pairs are below 16 and below 64.
struct SmallIndices {
    int below_16 = 0;
    int below_64 = 0;
};

// The values of `pairs` added to `small`, pair by pair in a loop the
// compiler widens.
WIDE_LOOP void count_small_indices(const std::vector<PixelPair>& pairs, SmallIndices& small) {
    int below_16 = 0;
    int below_64 = 0;
    for (const PixelPair& pair : pairs) {
        below_16 += (pair.first < 16) + (pair.second < 16);
        below_64 += (pair.first < 64) + (pair.second < 64);
    }
    small.below_16 += below_16;
    small.below_64 += below_64;
}

// The sample into `pairs`, whose room is used again.
void sample_pairs(FileBytes bytes, const Candidate& picture, int count, PixelPairs& pairs) {
    pairs.entries_used = 256;
    for (std::vector<PixelPair>* kind : {&pairs.across, &pairs.down, &pairs.random}) kind->clear();
    const int width = picture.width_px;
    const int height = picture.height_px;
    if (width < 2 || height < 2) return;
    const int pixel_bytes = picture.bytes_per_pixel();
    const auto pixels = static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height);
    // (A picture wholly inside the file, as most are, has every pixel read
    // without a test.)
    const bool inside =
        picture.header >= 0 && static_cast<std::uint64_t>(picture.header) +
                                       pixels * static_cast<std::uint64_t>(pixel_bytes) <=
                                   bytes.size();
    if (pixel_bytes == 2) {
        pick_pairs(picture, count, pairs, [&](std::int64_t index) -> std::uint16_t {
            const auto at = static_cast<std::size_t>(picture.header + index * 2);
            return at + 2 > bytes.size() ? 0 : word_at(bytes, at);
        });
        return;
    }
    if (inside) {
        const std::uint8_t* first = bytes.data() + picture.header;
        pick_pairs(picture, count, pairs,
                   [first](std::int64_t index) -> std::uint16_t { return first[index]; });
    } else {
        pick_pairs(picture, count, pairs, [&](std::int64_t index) -> std::uint16_t {
            const auto at = static_cast<std::size_t>(picture.header + index);
            return at + 1 > bytes.size() ? 0 : bytes[at];
        });
    }
    SmallIndices small;
    int seen = 0;
    for (const auto* list : {&pairs.across, &pairs.down, &pairs.random}) {
        count_small_indices(*list, small);
        seen += 2 * static_cast<int>(list->size());
    }
    const int below_16 = small.below_16;
    const int below_64 = small.below_64;
    const long all = seen;
    pairs.entries_used = below_16 * 100L >= all * 99 ? 16 : below_64 * 100L >= all * 99 ? 64 : 256;
}

}  // namespace

const PixelPairs& sample_pixel_pairs(FileBytes bytes, const Candidate& picture, int count) {
    // The last sample made, for the same picture asked for again at once
    // (as its fit is made again through another palette).
    struct Sample {
        const std::uint8_t* data = nullptr;
        std::size_t size = 0;
        PictureKind kind = PictureKind::indexed;
        ByteOffset header = 0;
        int width_px = 0;
        int height_px = 0;
        int count = -1;
        PixelPairs pairs;
    };
    thread_local Sample last;
    if (last.data != bytes.data() || last.size != bytes.size() || last.kind != picture.kind ||
        last.header != picture.header || last.width_px != picture.width_px ||
        last.height_px != picture.height_px || last.count != count) {
        last.data = bytes.data();
        last.size = bytes.size();
        last.kind = picture.kind;
        last.header = picture.header;
        last.width_px = picture.width_px;
        last.height_px = picture.height_px;
        last.count = count;
        sample_pairs(bytes, picture, count, last.pairs);
    }
    return last.pairs;
}

std::vector<PairTally> tallies_of(const PixelPairs& pairs, const std::vector<int>& counts) {
    std::vector<PairTally> tallies(counts.size());
    tally_kind(pairs.across, counts, tallies, &PairTally::across);
    tally_kind(pairs.down, counts, tallies, &PairTally::down);
    tally_kind(pairs.random, counts, tallies, &PairTally::random);
    return tallies;
}

Fit fit_through_palette(const PixelPairs& pairs, const PackedPalette& palette) {
    return fit_of(total_through(pairs.across, palette.data()),
                  total_through(pairs.down, palette.data()),
                  total_through(pairs.random, palette.data()));
}

Fit fit_through_palette(const PairTally& pairs, const PackedPalette& palette) {
    return fit_of(tally_through(pairs.across, palette.data()),
                  tally_through(pairs.down, palette.data()),
                  tally_through(pairs.random, palette.data()));
}

void fit_through_columns(const PairTally& pairs, const PaletteColumns& columns,
                         const std::vector<std::size_t>& wanted, std::vector<Fit>& fits) {
    const auto count = static_cast<std::size_t>(std::max(0, columns.count));
    fits.assign(count, Fit{});
    if (std::max({pairs.across.all, pairs.down.all, pairs.random.all}) > column_pairs_limit) {
        // Each palette on its own, then.
        for (std::size_t k : wanted) {
            fits[k] = fit_with(pairs, [&](std::uint16_t index) {
                const std::size_t at = (index & 255) * columns.entry_step + k;
                return packed_of_levels({columns.red[at], columns.green[at], columns.blue[at]});
            });
        }
        return;
    }
    thread_local std::vector<std::uint16_t> sums;
    sums.assign(3 * count, 0);
    add_column_distances(pairs.across, columns, sums.data());
    add_column_distances(pairs.down, columns, sums.data() + count);
    add_column_distances(pairs.random, columns, sums.data() + 2 * count);
    for (std::size_t k : wanted) {
        fits[k] = fit_of(totals_of(pairs.across, sums[k]), totals_of(pairs.down, sums[count + k]),
                         totals_of(pairs.random, sums[2 * count + k]));
    }
}

Fit fit_direct(const PixelPairs& pairs) {
    return fit_of(total_direct(pairs.across), total_direct(pairs.down), total_direct(pairs.random));
}
