#include "zorvanik-find/palette_match.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <type_traits>
#include <unordered_map>

#include "zorvanik-find/colour_space.h"
#include "zorvanik-find/picks.h"
#include "zorvanik-find/wide_loop.h"

namespace {

// A picture may leave this many of its palette's last colours unused; or
// this many, when other data follows them (its words may be colours by
// chance, but seldom many in a row).
constexpr int unused_colours = 16;
constexpr int unused_before_other_data = 4;

constexpr int screen_pairs = 40;
constexpr int far_pair_count = 2048;
constexpr std::size_t finalists = 8;

struct IndexPair {
    std::uint8_t first;
    std::uint8_t second;
};

// Two indices with how often they are met: their distances are counts
// times whole numbers, so summed in integers they come out as exact as
// summed one by one in doubles.
struct CountedIndexPair {
    IndexPair pair;
    std::uint32_t count;
};

// Counted pairs as full fits sum them, entry by entry side by side: the
// loop over them is widened, its colours looked up many at a time.
struct PairColumns {
    std::vector<std::int32_t> first;
    std::vector<std::int32_t> second;
    std::vector<std::int32_t> count;
};

PairColumns columns_of(const std::vector<CountedIndexPair>& pairs) {
    PairColumns columns;
    columns.first.resize(pairs.size());
    columns.second.resize(pairs.size());
    columns.count.resize(pairs.size());
    for (std::size_t k = 0; k < pairs.size(); ++k) {
        columns.first[k] = pairs[k].pair.first;
        columns.second[k] = pairs[k].pair.second;
        columns.count[k] = static_cast<std::int32_t>(pairs[k].count);
    }
    return columns;
}

// A pick of a value by weight among `running` totals: the first entry whose
// running total passes `target`. The first entry each 1/1024 of the picks
// can give is looked up, and the walk goes on from there: the target grows
// with the pick, so none after it can lie before that entry.
class WeightedPicks {
  public:
    static constexpr std::uint64_t range = std::uint64_t{1} << 30;

    WeightedPicks(const std::vector<double>& running, double total)
        : running_(running), total_(total) {
        std::size_t at = 0;
        for (std::size_t bucket = 0; bucket < starts_.size(); ++bucket) {
            const double target = target_of(bucket * (range / starts_.size()));
            while (at < running_.size() && running_[at] <= target) ++at;
            starts_[bucket] = static_cast<std::uint32_t>(at);
        }
    }
    // The entry for the pick `pick`, 0 to range - 1.
    std::size_t operator()(std::uint64_t pick) const {
        const double target = target_of(pick);
        std::size_t at = starts_[static_cast<std::size_t>(pick / (range / starts_.size()))];
        while (at < running_.size() && running_[at] <= target) ++at;
        return std::min(at, running_.size() - 1);
    }

  private:
    double target_of(std::uint64_t pick) const {
        return static_cast<double>(pick) / static_cast<double>(range) * total_;
    }
    const std::vector<double>& running_;
    double total_;
    std::array<std::uint32_t, 1024> starts_{};
};

// What the palette choice needs of a picture's index bytes.
struct PictureIndices {
    std::array<double, 256> histogram{};
    double pixels = 0;
    std::vector<std::uint8_t> used;            // values the picture really uses
    std::vector<CountedIndexPair> neighbours;  // unlike neighbours, by how often
    double neighbour_total = 0;
    std::vector<IndexPair> screen_neighbours;
    std::vector<IndexPair> screen_random;
    // Pixels anywhere, picked by how often each value is: each two values
    // once, in either order, with how often they were picked.
    std::vector<CountedIndexPair> far_pairs;
    std::size_t far_pair_picks = 0;
    // The entries the screens look at, and the screens' pairs as places in
    // that list.
    std::vector<std::uint8_t> screen_entries;
    std::vector<IndexPair> screen_neighbour_places;
    std::vector<IndexPair> screen_random_places;
    int reach = 0;
    // The neighbours and far pairs as full fits sum them.
    PairColumns neighbour_columns;
    PairColumns far_columns;
};

PictureIndices indices_of(FileBytes bytes, const Candidate& picture) {
    PictureIndices indices;
    const ByteOffset size = static_cast<ByteOffset>(bytes.size());
    const int width = picture.width_px;
    const ByteOffset end = std::min(picture.end(), size);
    const std::uint8_t* data = bytes.data();
    // Rows spread over the picture, some 16,000 pixels at most.
    const ByteOffset rows = (end - picture.header) / width;
    const ByteOffset row_step = std::max<ByteOffset>(1, rows * width / 16384);
    // Every two unlike values counted, each listed when first met. (Equal
    // ones are passed over: they are the same colour through any palette,
    // and a flat stretch of them would add into one count after another.)
    thread_local std::vector<std::uint32_t> pair_counts(65536, 0);
    thread_local std::vector<std::uint16_t> seen_pairs(65536 + 1);
    std::size_t seen = 0;
    std::array<std::uint32_t, 256> histogram{};
    // (In the order met: the two orders of two values are added together
    // once all are counted, where the first of them was met.)
    auto count_pair = [&](std::uint8_t a, std::uint8_t b) {
        const auto key = static_cast<std::uint16_t>(a << 8 | b);
        seen_pairs[seen] = key;
        seen += pair_counts[key]++ == 0;
    };
    // A row's pixels but the last with the one beside them, then the one
    // below them when there is a row below (in that order, pixel by
    // pixel: the order the pairs are first met in picks the screens).
    auto count_row = [&](const std::uint8_t* at, auto below) {
        for (int x = 0; x + 1 < width; ++x) {
            const std::uint8_t value = at[x];
            ++histogram[value];
            if (value != at[x + 1]) count_pair(value, at[x + 1]);
            if (below && value != at[x + width]) count_pair(value, at[x + width]);
        }
        const std::uint8_t last = at[width - 1];
        ++histogram[last];
        if (below && last != at[2 * width - 1]) count_pair(last, at[2 * width - 1]);
    };
    for (ByteOffset row = 0; row < rows; row += row_step) {
        const std::uint8_t* at = data + picture.header + row * width;
        if (row + 1 < rows)
            count_row(at, std::true_type{});
        else
            count_row(at, std::false_type{});
    }
    for (std::size_t value = 0; value < 256; ++value)
        indices.histogram[value] = static_cast<double>(histogram[value]);
    for (double count : indices.histogram) indices.pixels += count;
    // A few stray bytes at an edge are no colours of it.
    const double least = std::max(2.0, indices.pixels / 4000.0);
    for (int value = 0; value < 256; ++value) {
        if (indices.histogram[static_cast<std::size_t>(value)] >= least)
            indices.used.push_back(static_cast<std::uint8_t>(value));
    }
    if (!indices.used.empty()) indices.reach = indices.used.back() + 1;
    indices.neighbours.reserve(seen);
    // (Summed in a local, in the same order: it stays in a register.)
    double neighbour_total = 0;
    for (std::size_t k = 0; k < seen; ++k) {
        const std::uint16_t key = seen_pairs[k];
        const auto one = static_cast<std::uint8_t>(key >> 8);
        const auto other = static_cast<std::uint8_t>(key & 255);
        const auto reversed = static_cast<std::uint16_t>(other << 8 | one);
        const std::uint32_t weight = pair_counts[key] + pair_counts[reversed];
        // (None left: the other order was met first, and taken with it.)
        if (weight == 0) continue;
        pair_counts[key] = 0;
        pair_counts[reversed] = 0;
        const std::uint8_t first = std::min(one, other);
        const std::uint8_t second = std::max(one, other);
        if (indices.histogram[first] < least || indices.histogram[second] < least) continue;
        indices.neighbours.push_back({{first, second}, weight});
        neighbour_total += weight;
    }
    indices.neighbour_total = neighbour_total;

    // Small samples for screening many palettes: neighbours by how often
    // they occur, random pairs by how often each value does.
    Picks picks(static_cast<std::uint64_t>(picture.header) * 2654435761u + width);
    // A weighted pick: the first entry whose running total of weights
    // passes a point picked along the whole (the weights are counts, so the
    // totals are exact).
    auto pick_by_weight = [&](const std::vector<double>& running, double total) {
        const double target = static_cast<double>(picks.below(1u << 30)) / (1u << 30) * total;
        const auto at = std::upper_bound(running.begin(), running.end(), target) - running.begin();
        return static_cast<std::size_t>(std::min<std::ptrdiff_t>(at, std::ssize(running) - 1));
    };
    if (!indices.neighbours.empty()) {
        std::vector<double> running;
        running.reserve(indices.neighbours.size());
        double sum = 0;
        for (const CountedIndexPair& pair : indices.neighbours)
            running.push_back(sum += pair.count);
        for (int k = 0; k < screen_pairs; ++k) {
            const std::size_t chosen = pick_by_weight(running, indices.neighbour_total);
            indices.screen_neighbours.push_back(indices.neighbours[chosen].pair);
        }
    }
    double used_total = 0;
    for (std::uint8_t value : indices.used) used_total += indices.histogram[value];
    // Pairs of values as two pixels picked anywhere would give them.
    std::vector<double> running;
    double sum = 0;
    for (std::uint8_t value : indices.used) running.push_back(sum += indices.histogram[value]);
    if (indices.used.size() > 1) {
        const WeightedPicks by_count(running, sum);
        // A value picked as its place in `used` (which rises, so places
        // order as values do).
        auto pick_place = [&]() { return by_count(picks.below(by_count.range)); };
        // Where each two places are in far_pairs, plus one (0 for none yet),
        // at the smaller times the count of values plus the larger: a
        // table as small as the values are few.
        thread_local std::vector<std::uint16_t> far_place(65536, 0);
        std::vector<std::uint16_t> far_keys;
        const std::size_t values = indices.used.size();
        for (int k = 0; k < far_pair_count; ++k) {
            const std::size_t a = pick_place();
            const std::size_t b = pick_place();
            if (a == b) continue;
            ++indices.far_pair_picks;
            const std::size_t smaller = a < b ? a : b;
            const std::size_t key = smaller * values + (a ^ b ^ smaller);
            if (far_place[key] == 0) {
                indices.far_pairs.push_back({{indices.used[a], indices.used[b]}, 0});
                far_place[key] = static_cast<std::uint16_t>(indices.far_pairs.size());
                far_keys.push_back(static_cast<std::uint16_t>(key));
            }
            ++indices.far_pairs[far_place[key] - 1u].count;
        }
        for (std::uint16_t key : far_keys) far_place[key] = 0;
    }
    for (int k = 0; k < screen_pairs && indices.used.size() > 1; ++k) {
        const std::uint8_t a = indices.used[pick_by_weight(running, used_total)];
        const std::uint8_t b = indices.used[pick_by_weight(running, used_total)];
        if (a != b) indices.screen_random.push_back({a, b});
    }
    // The screens' entries, each once.
    std::array<std::int16_t, 256> place{};
    place.fill(-1);
    auto place_of = [&](std::uint8_t entry) {
        if (place[entry] < 0) {
            place[entry] = static_cast<std::int16_t>(indices.screen_entries.size());
            indices.screen_entries.push_back(entry);
        }
        return static_cast<std::uint8_t>(place[entry]);
    };
    for (const IndexPair& pair : indices.screen_neighbours)
        indices.screen_neighbour_places.push_back({place_of(pair.first), place_of(pair.second)});
    for (const IndexPair& pair : indices.screen_random)
        indices.screen_random_places.push_back({place_of(pair.first), place_of(pair.second)});
    indices.neighbour_columns = columns_of(indices.neighbours);
    indices.far_columns = columns_of(indices.far_pairs);
    return indices;
}

// The screen of one palette from its distances: of the screen's neighbours
// summed, of its random pairs summed, and how many of those are 0.
double screen_value(const PictureIndices& indices, long near, long far, long same) {
    if (far == 0 || indices.screen_neighbours.empty()) return 0;
    const double near_mean =
        static_cast<double>(near) / static_cast<double>(indices.screen_neighbours.size());
    const auto pairs = static_cast<double>(indices.screen_random.size());
    const double far_mean = static_cast<double>(far) / pairs;
    // Two different entries of one colour are rare in a real palette.
    return 1.0 - near_mean / far_mean - 2.0 * static_cast<double>(same) / pairs;
}

// The screen of one palette, the colour of its screened entry i at
// colours[i].
double screen_natural(const PictureIndices& indices, const PackedColour* colours) {
    long near = 0;
    for (const IndexPair& pair : indices.screen_neighbour_places)
        near += packed_distance(colours[pair.first], colours[pair.second]);
    long far = 0;
    long same = 0;
    for (const IndexPair& pair : indices.screen_random_places) {
        const int distance = packed_distance(colours[pair.first], colours[pair.second]);
        far += distance;
        same += distance == 0;
    }
    return screen_value(indices, near, far, same);
}

// Offsets of a stretch screened together, in block_offsets at a time.
constexpr std::size_t block_offsets = 64;

// The distances of `pairs` through the palettes at every byte offset p
// below `count` of a stretch whose words' levels are red[at], green[at]
// and blue[at] for the word at each byte offset at, into sums[p], and how
// many are 0 into zeros[p]: offset by offset in the inner loop, which the
// compiler widens to many offsets a step. A screen's distances add up in
// 16 bits. The levels go on for a block past the last pair's entries.
WIDE_LOOP void stretch_distances(const std::vector<IndexPair>& pairs, const std::uint8_t* red,
                                 const std::uint8_t* green, const std::uint8_t* blue,
                                 std::size_t count, std::uint16_t* sums, std::uint16_t* zeros) {
    for (std::size_t base = 0; base < count; base += block_offsets) {
        std::array<std::uint16_t, block_offsets> sum{};
        std::array<std::uint16_t, block_offsets> zero{};
        for (const IndexPair& pair : pairs) {
            const std::size_t first = base + 2 * std::size_t{pair.first};
            const std::size_t second = base + 2 * std::size_t{pair.second};
            const std::uint8_t* red_a = red + first;
            const std::uint8_t* red_b = red + second;
            const std::uint8_t* green_a = green + first;
            const std::uint8_t* green_b = green + second;
            const std::uint8_t* blue_a = blue + first;
            const std::uint8_t* blue_b = blue + second;
            std::array<std::uint8_t, block_offsets> distances;
            for (std::size_t p = 0; p < block_offsets; ++p) {
                distances[p] = static_cast<std::uint8_t>(level_distance(red_a[p], red_b[p]) +
                                                         level_distance(green_a[p], green_b[p]) +
                                                         level_distance(blue_a[p], blue_b[p]));
            }
            for (std::size_t p = 0; p < block_offsets; ++p) {
                sum[p] = static_cast<std::uint16_t>(sum[p] + distances[p]);
                zero[p] = static_cast<std::uint16_t>(zero[p] + (distances[p] == 0));
            }
        }
        const std::size_t filled = std::min(block_offsets, count - base);
        std::copy_n(sum.begin(), filled, sums + base);
        std::copy_n(zero.begin(), filled, zeros + base);
    }
}

// The sum of each pair's count times the distance of its two entries'
// colours, of the pairs [from, to), packed_distance level by level (which
// the compiler widens). A count times a distance is well inside 32 bits: a
// picture's sample has some 100,000 neighbours at most.
WIDE_LOOP std::int64_t weighted_distances(const PairColumns& pairs, const PackedColour* colours,
                                          std::size_t from, std::size_t to) {
    const std::int32_t* first = pairs.first.data();
    const std::int32_t* second = pairs.second.data();
    const std::int32_t* times = pairs.count.data();
    std::int64_t sum = 0;
    for (std::size_t k = from; k < to; ++k) {
        const PackedColour lanes = (colours[first[k]] | 0x20820u) - colours[second[k]];
        const int red = static_cast<int>(lanes & 63) - 32;
        const int green = static_cast<int>(lanes >> 6 & 63) - 32;
        const int blue = static_cast<int>(lanes >> 12) - 32;
        const int distance = std::abs(red) + std::abs(green) + std::abs(blue);
        sum += static_cast<std::int64_t>(times[k] * distance);
    }
    return sum;
}

// How natural the picture looks through a palette whose neighbours and far
// pairs are `near` and `far` apart, summed: the less the more apart its
// neighbours are.
double natural_of(const PictureIndices& indices, std::int64_t near, std::int64_t far) {
    if (far <= 0 || indices.neighbour_total <= 0) return 0;
    const auto far_weight = static_cast<double>(indices.far_pair_picks);
    return std::clamp(1.0 - (static_cast<double>(near) / indices.neighbour_total) /
                                (static_cast<double>(far) / far_weight),
                      0.0, 1.0);
}

// Neighbours summed this many at a time, when a fit is wanted only if it
// could win.
constexpr std::size_t neighbours_a_step = 256;

// The fit through the palette at `offset`, or none when `loses` (if any)
// says so of a bound on it: its neighbours' distances only add up, so the
// picture looks no more natural through it than through those summed so
// far.
std::optional<PaletteMatch> palette_fit(const PictureIndices& indices, FileBytes bytes,
                                        ByteOffset offset,
                                        const std::function<bool(const PaletteMatch&)>* loses) {
    PaletteMatch match;
    match.entries_used = indices.reach;
    // The entries it uses must lie in the file.
    if (offset < 0 || offset + 2 * static_cast<ByteOffset>(indices.reach) >
                          static_cast<ByteOffset>(bytes.size())) {
        return match;
    }
    match.offset = offset;
    std::array<PackedColour, 256> colours{};
    // Which words the used entries hold, by when each was last seen, for
    // how many are different.
    thread_local std::vector<std::uint32_t> seen_in(65536, 0);
    thread_local std::uint32_t fitting = 0;
    if (++fitting == 0) {
        std::fill(seen_in.begin(), seen_in.end(), 0);
        fitting = 1;
    }
    long distinct = 0;
    for (std::uint8_t value : indices.used) {
        const std::uint16_t word =
            word_at(bytes, static_cast<std::size_t>(offset) + 2 * std::size_t{value});
        colours[value] = packed_of_word(word);
        distinct += seen_in[word] != fitting;
        seen_in[word] = fitting;
    }
    if (!indices.used.empty()) {
        match.repeats =
            1.0 - static_cast<double>(distinct) / static_cast<double>(indices.used.size());
    }
    // (However close its neighbours, it looks at most wholly natural.)
    if (loses != nullptr) {
        PaletteMatch bound = match;
        bound.natural = 1;
        if ((*loses)(bound)) return {};
    }
    const PairColumns& far_pairs = indices.far_columns;
    const std::int64_t far =
        weighted_distances(far_pairs, colours.data(), 0, far_pairs.first.size());
    const PairColumns& neighbours = indices.neighbour_columns;
    const std::size_t count = neighbours.first.size();
    std::int64_t near = 0;
    for (std::size_t from = 0; from < count; from += neighbours_a_step) {
        const std::size_t to = std::min(count, from + neighbours_a_step);
        near += weighted_distances(neighbours, colours.data(), from, to);
        if (loses != nullptr && to < count) {
            PaletteMatch bound = match;
            bound.natural = natural_of(indices, near, far);
            if ((*loses)(bound)) return {};
        }
    }
    match.natural = natural_of(indices, near, far);
    return match;
}

}  // namespace

struct PaletteJudge::Indices {
    PictureIndices values;
    // The full fits made, by offset: the last choice asks again for some
    // that the best among places came to.
    std::unordered_map<ByteOffset, PaletteMatch> fits;
};

PaletteJudge::PaletteJudge(FileBytes bytes, const Candidate& picture)
    : bytes_(bytes),
      picture_(picture),
      indices_(std::make_unique<Indices>(Indices{indices_of(bytes, picture), {}})) {}

PaletteJudge::~PaletteJudge() = default;

PaletteMatch PaletteJudge::fit_at(ByteOffset offset) const { return *fit(offset, nullptr); }

double PaletteJudge::share_from(int entry) const {
    const PictureIndices& values = indices_->values;
    if (values.pixels <= 0) return 0;
    double count = 0;
    for (int value = std::max(0, entry); value < 256; ++value)
        count += values.histogram[static_cast<std::size_t>(value)];
    return count / values.pixels;
}

std::optional<PaletteMatch> PaletteJudge::fit_unless(
    ByteOffset offset, const std::function<bool(const PaletteMatch&)>& loses) const {
    return fit(offset, &loses);
}

std::optional<PaletteMatch> PaletteJudge::fit(
    ByteOffset offset, const std::function<bool(const PaletteMatch&)>* loses) const {
    const auto known = indices_->fits.find(offset);
    if (known != indices_->fits.end()) return known->second;
    const std::optional<PaletteMatch> match = palette_fit(indices_->values, bytes_, offset, loses);
    if (match) indices_->fits.emplace(offset, *match);
    return match;
}

int PaletteJudge::entries_used() const { return indices_->values.reach; }

std::vector<PaletteJudge::Screened> PaletteJudge::screened_among(
    const TopBitMap& top_bits, std::vector<ByteOffset> places) const {
    const PictureIndices& indices = indices_->values;
    if (indices.used.size() < 2) return {};
    const int reach = indices.reach;
    const ByteOffset size = static_cast<ByteOffset>(bytes_.size());
    // The places that can hold the picture, each once, in file order.
    std::vector<ByteOffset> usable;
    for (ByteOffset offset : places) {
        // Every entry up to the largest index used a colour word.
        const ByteOffset first_word = offset / 2;
        if (offset < 0 || offset + 2 * reach > size ||
            top_bits.next(static_cast<int>(offset & 1), first_word, first_word + reach, true) <
                first_word + reach) {
            continue;
        }
        // A palette is no part of its own picture.
        if (offset < picture_.end() && offset + 2 * reach > picture_.header) continue;
        usable.push_back(offset);
    }
    // (Places given in file order need no sorting.)
    if (!std::is_sorted(usable.begin(), usable.end())) std::sort(usable.begin(), usable.end());
    usable.erase(std::unique(usable.begin(), usable.end()), usable.end());
    std::vector<Screened> screened;
    screened.reserve(usable.size());
    const std::vector<std::uint8_t>& entries = indices.screen_entries;
    std::vector<PackedColour> colours(entries.size());
    // A stretch of many nearby places is screened at each of its byte
    // offsets at once, its words decoded once; a place on its own on the
    // entries screened only.
    std::array<std::vector<std::uint8_t>, 3> levels;
    // (The neighbours' count of 0 distances is not asked for.)
    std::array<std::vector<std::uint16_t>, 4> sums;
    const ByteOffset span = 2 * static_cast<ByteOffset>(reach);
    for (std::size_t from = 0; from < usable.size();) {
        std::size_t to = from + 1;
        while (to < usable.size() && usable[to] - usable[to - 1] <= span) ++to;
        const ByteOffset low = usable[from];
        const ByteOffset high = std::min(size - 1, usable[to - 1] + span);
        if (static_cast<ByteOffset>((to - from) * entries.size()) <= high - low) {
            for (std::size_t k = from; k < to; ++k) {
                const ByteOffset offset = usable[k];
                for (std::size_t e = 0; e < entries.size(); ++e) {
                    colours[e] = packed_of_word(word_at(
                        bytes_, static_cast<std::size_t>(offset + 2 * ByteOffset{entries[e]})));
                }
                screened.push_back({screen_natural(indices, colours.data()), offset});
            }
            from = to;
            continue;
        }
        const auto length = static_cast<std::size_t>(high - low);
        for (std::vector<std::uint8_t>& level : levels) level.assign(length + block_offsets, 0);
        for (std::size_t at = 0; at < length; ++at) {
            const Levels decoded =
                levels_of_word(word_at(bytes_, static_cast<std::size_t>(low) + at));
            levels[0][at] = decoded.red;
            levels[1][at] = decoded.green;
            levels[2][at] = decoded.blue;
        }
        const auto offsets = static_cast<std::size_t>(usable[to - 1] - low) + 1;
        for (std::vector<std::uint16_t>& sum : sums) sum.resize(offsets);
        stretch_distances(indices.screen_neighbours, levels[0].data(), levels[1].data(),
                          levels[2].data(), offsets, sums[0].data(), sums[3].data());
        stretch_distances(indices.screen_random, levels[0].data(), levels[1].data(),
                          levels[2].data(), offsets, sums[1].data(), sums[2].data());
        for (std::size_t k = from; k < to; ++k) {
            const auto p = static_cast<std::size_t>(usable[k] - low);
            screened.push_back(
                {screen_value(indices, sums[0][p], sums[1][p], sums[2][p]), usable[k]});
        }
        from = to;
    }
    return screened;
}

PaletteMatch PaletteJudge::best_among(const TopBitMap& top_bits,
                                      std::vector<ByteOffset> places) const {
    std::vector<Screened> screened = screened_among(top_bits, std::move(places));
    if (screened.empty()) return {};
    const std::size_t kept = std::min(finalists, screened.size());
    std::partial_sort(screened.begin(), screened.begin() + static_cast<std::ptrdiff_t>(kept),
                      screened.end(),
                      [](const Screened& a, const Screened& b) { return a.value > b.value; });
    PaletteMatch best = fit_at(screened[0].offset);
    // (Only one that can come above the best so far is measured to the end.)
    const std::function<bool(const PaletteMatch&)> loses = [&](const PaletteMatch& bound) {
        return bound.value() <= best.value();
    };
    for (std::size_t k = 1; k < kept; ++k) {
        const std::optional<PaletteMatch> match = fit_unless(screened[k].offset, loses);
        if (match && match->value() > best.value()) best = *match;
    }
    return best;
}

ByteOffset PaletteJudge::likeliest_among(const TopBitMap& top_bits,
                                         std::vector<ByteOffset> places) const {
    const std::vector<Screened> screened = screened_among(top_bits, std::move(places));
    if (screened.empty()) return -1;
    return std::max_element(screened.begin(), screened.end(),
                            [](const Screened& a, const Screened& b) { return a.value < b.value; })
        ->offset;
}

bool palette_ends_with_range(FileBytes bytes, const std::vector<ListedChunk>& chunks,
                             ByteOffset offset, int entries_used) {
    const ByteOffset size = static_cast<ByteOffset>(bytes.size());
    const ByteOffset range_end = offset + 2 * static_cast<ByteOffset>(entries_used);
    if (entries_used >= 256 || range_end > size) return false;
    if (word_at(bytes, static_cast<std::size_t>(range_end - 2)) == 0) return false;
    const ByteOffset palette_end = offset + 512;
    // The part the palette starts, if any.
    const auto part = std::lower_bound(
        chunks.begin(), chunks.end(), offset,
        [](const ListedChunk& chunk, ByteOffset value) { return chunk.first < value; });
    const ByteOffset part_end = part != chunks.end() && part->first == offset ? part->end : -1;
    for (int unused = 0; unused <= unused_colours && entries_used + unused <= 256; ++unused) {
        const ByteOffset colours_end = range_end + 2 * unused;
        if (colours_end >= size || colours_end == part_end) return true;
        // (Or a word that is no colour: other data follows the colours.)
        if (unused <= unused_before_other_data &&
            bytes[static_cast<std::size_t>(colours_end)] >= 0x80)
            return true;
        const ByteOffset rest_end = std::min({size, palette_end, colours_end + 16});
        bool none = true;
        for (ByteOffset at = colours_end; at + 1 < rest_end && none; at += 2)
            none = word_at(bytes, static_cast<std::size_t>(at)) == 0;
        if (none) return true;
    }
    return false;
}
