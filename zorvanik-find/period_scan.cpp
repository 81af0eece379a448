#include "zorvanik-find/period_scan.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "zorvanik-find/colour_space.h"
#include "zorvanik-find/wide_loop.h"

namespace {

// Bytes within this of each other count as alike: palettes that keep
// shades of one colour side by side give neighbouring indices to them.
constexpr int index_tolerance = 2;
constexpr int colour_tolerance = 6;

WIDE_LOOP int count_alike_bytes(const std::uint8_t* a, const std::uint8_t* b, int count,
                                int tolerance = index_tolerance) {
    // Written so that the compiler turns it into wide byte compares.
    int total = 0;
    const auto shift = static_cast<std::uint8_t>(tolerance);
    const auto width = static_cast<std::uint8_t>(2 * tolerance);
    for (int k = 0; k < count; ++k) {
        const auto shifted = static_cast<std::uint8_t>(a[k] - b[k] + shift);
        total += shifted <= width;
    }
    return total;
}

// For every period from 0 to `largest`, how many of the bytes data[k] for
// the `count` offsets k of `from` are alike the byte one period on, added
// to counts[period] (which wrap at 256): byte by byte over all periods at
// once, which the compiler turns into wide compares, and eight bytes a pass
// over the counts (then four, then one).
WIDE_LOOP void add_alike_at_periods(const std::uint8_t* data, const int* from, int count,
                                    int largest, int tolerance, std::uint8_t* counts) {
    const auto shift = static_cast<std::uint8_t>(tolerance);
    const auto width = static_cast<std::uint8_t>(2 * tolerance);
    int k = 0;
    for (; k + 8 <= count; k += 8) {
        std::array<const std::uint8_t*, 8> later;
        std::array<std::uint8_t, 8> value;
        for (std::size_t j = 0; j < 8; ++j) {
            later[j] = data + from[k + static_cast<int>(j)];
            value[j] = *later[j];
        }
        for (int period = 0; period <= largest; ++period) {
            auto alike = [&](std::size_t j) {
                return static_cast<std::uint8_t>(
                    static_cast<std::uint8_t>(later[j][period] - value[j] + shift) <= width);
            };
            const auto first_four =
                static_cast<std::uint8_t>(alike(0) + alike(1) + alike(2) + alike(3));
            const auto last_four =
                static_cast<std::uint8_t>(alike(4) + alike(5) + alike(6) + alike(7));
            counts[period] = static_cast<std::uint8_t>(counts[period] + first_four + last_four);
        }
    }
    for (; k + 4 <= count; k += 4) {
        const std::uint8_t* a = data + from[k];
        const std::uint8_t* b = data + from[k + 1];
        const std::uint8_t* c = data + from[k + 2];
        const std::uint8_t* d = data + from[k + 3];
        const std::uint8_t at_a = *a, at_b = *b, at_c = *c, at_d = *d;
        for (int period = 0; period <= largest; ++period) {
            const auto alike_a = static_cast<std::uint8_t>(a[period] - at_a + shift) <= width;
            const auto alike_b = static_cast<std::uint8_t>(b[period] - at_b + shift) <= width;
            const auto alike_c = static_cast<std::uint8_t>(c[period] - at_c + shift) <= width;
            const auto alike_d = static_cast<std::uint8_t>(d[period] - at_d + shift) <= width;
            counts[period] =
                static_cast<std::uint8_t>(counts[period] + alike_a + alike_b + alike_c + alike_d);
        }
    }
    for (; k < count; ++k) {
        const std::uint8_t* later = data + from[k];
        const std::uint8_t value = *later;
        for (int period = 0; period <= largest; ++period) {
            const auto shifted = static_cast<std::uint8_t>(later[period] - value + shift);
            counts[period] = static_cast<std::uint8_t>(counts[period] + (shifted <= width));
        }
    }
}

// For every period from 0 to `largest`, how many of the first `probe`
// bytes of `window` are alike the byte one period on.
void count_probe(const std::uint8_t* window, int probe, int largest, int tolerance,
                 std::vector<std::uint8_t>& counts) {
    counts.assign(static_cast<std::size_t>(largest) + 1, 0);
    thread_local std::vector<int> from;
    from.resize(static_cast<std::size_t>(std::max(0, probe)));
    for (int k = 0; k < probe; ++k) from[static_cast<std::size_t>(k)] = k;
    add_alike_at_periods(window, from.data(), probe, largest, tolerance, counts.data());
}

// Few values (a picture of 16 colours) are within 2 of each other by
// chance too often; then only equal bytes count as alike.
int tolerance_of(const std::uint8_t* bytes, int count) {
    constexpr int few = 20;
    std::array<std::uint8_t, 256> seen{};
    int distinct = 0;
    for (int k = 0; k < count && distinct <= few; ++k) {
        distinct += seen[bytes[k]] == 0;
        seen[bytes[k]] = 1;
    }
    return distinct > few ? index_tolerance : 0;
}

// For every period from 0 to `largest`, how many of the `count` colour
// words from 0 on are alike the word one period on, added to
// counts[period] (which wrap at 256): word by word over all periods at
// once, which the compiler widens, the words' levels decoded into red,
// green and blue once for all the periods.
WIDE_LOOP void add_alike_levels(const std::uint8_t* red, const std::uint8_t* green,
                                const std::uint8_t* blue, int count, int largest,
                                std::uint8_t* counts) {
    for (int k = 0; k < count; ++k) {
        const std::uint8_t* red_on = red + k;
        const std::uint8_t* green_on = green + k;
        const std::uint8_t* blue_on = blue + k;
        const std::uint8_t red_at = *red_on, green_at = *green_on, blue_at = *blue_on;
        for (int period = 0; period <= largest; ++period) {
            const auto distance =
                static_cast<std::uint8_t>(level_distance(red_at, red_on[period]) +
                                          level_distance(green_at, green_on[period]) +
                                          level_distance(blue_at, blue_on[period]));
            counts[period] =
                static_cast<std::uint8_t>(counts[period] + (distance <= colour_tolerance));
        }
    }
}

// Whether the bytes at one parity in [first, first + count) all have their
// top bit clear, as the high bytes of colour words in a picture have: 0 or
// 1 for the parity that does, -1 for neither.
int clear_top_bit_parity(FileBytes bytes, ByteOffset first, ByteOffset count) {
    // The bytes at even and at odd distances from `first`, or-ed together
    // apart (a loop the compiler widens).
    const auto end = static_cast<std::size_t>(std::min<ByteOffset>(first + count, bytes.size()));
    const auto start = static_cast<std::size_t>(first);
    const std::uint8_t* data = bytes.data();
    std::uint8_t near = 0;
    std::uint8_t far = 0;
    std::size_t at = start;
    for (; at + 1 < end; at += 2) {
        near |= data[at];
        far |= data[at + 1];
    }
    if (at < end) near |= data[at];
    const bool near_clear = (near & 0x80) == 0;
    const bool far_clear = (far & 0x80) == 0;
    const int parity = static_cast<int>(first & 1);
    if (near_clear && !far_clear) return parity;
    if (far_clear && !near_clear) return 1 - parity;
    return -1;
}

// The largest of `count` counts.
int most_alike(const std::uint8_t* counts, int count) {
    std::uint8_t most = 0;
    for (int k = 0; k < count; ++k) most = std::max(most, counts[k]);
    return most;
}

// Periods are sifted for the best few in runs of this many.
constexpr int sifted_run = 32;

// Colour words level by level: red, green and blue apart.
using WordLevels = std::array<std::vector<std::uint8_t>, 3>;

WordLevels levels_from(FileBytes bytes, ByteOffset first, std::size_t words) {
    WordLevels levels;
    for (std::vector<std::uint8_t>& level : levels) level.resize(words);
    for (std::size_t k = 0; k < words; ++k) {
        const Levels decoded =
            levels_of_word(word_at(bytes, static_cast<std::size_t>(first) + 2 * k));
        levels[0][k] = decoded.red;
        levels[1][k] = decoded.green;
        levels[2][k] = decoded.blue;
    }
    return levels;
}

// For every period from `smallest` to `reachable`, how many of the words
// [from, from + count) of `levels` are alike the word one period on, times
// `weight`, added to totals[period]: counted in bytes, a share of the words
// at a time, so that none wraps.
template <typename Total>
void add_alike_words(const WordLevels& levels, int from, int count, int smallest, int reachable,
                     Total weight, std::vector<std::uint8_t>& alike, std::vector<Total>& totals) {
    constexpr int share = 255;
    alike.resize(static_cast<std::size_t>(reachable) + 1);
    for (int done = 0; done < count; done += share) {
        std::fill(alike.begin(), alike.end(), 0);
        const int at = from + done;
        add_alike_levels(levels[0].data() + at, levels[1].data() + at, levels[2].data() + at,
                         std::min(share, count - done), reachable, alike.data());
        for (int period = smallest; period <= reachable; ++period)
            totals[period] += weight * alike[period];
    }
}

struct OpenRegion {
    PeriodicRegion region;
    int misses = 0;
};

}  // namespace

int index_tolerance_at(FileBytes bytes, ByteOffset first, int count) {
    const auto available = static_cast<ByteOffset>(bytes.size()) - first;
    return tolerance_of(bytes.data() + first,
                        static_cast<int>(std::clamp<ByteOffset>(available, 0, count)));
}

void count_alike_at_periods(FileBytes bytes, ByteOffset first, int count, Likeness likeness,
                            int smallest, int largest, std::vector<int>& counts) {
    counts.assign(static_cast<std::size_t>(largest) + 1, 0);
    const int pixel_bytes = likeness == Likeness::colour ? 2 : 1;
    const ByteOffset size = static_cast<ByteOffset>(bytes.size());
    // The periods up to `reachable` read no further than the end.
    const ByteOffset room = (size - first) / pixel_bytes - count;
    const int reachable = static_cast<int>(std::min<ByteOffset>(largest, room));
    if (likeness == Likeness::index) {
        const std::uint8_t* base = bytes.data() + first;
        const int tolerance = index_tolerance_at(bytes, first, count);
        for (int period = smallest; period <= reachable; ++period)
            counts[period] = count_alike_bytes(base, base + period, count, tolerance);
        return;
    }
    if (reachable < smallest) return;
    // The colour words the periods reach, level by level.
    const WordLevels levels =
        levels_from(bytes, first, static_cast<std::size_t>(count + reachable));
    std::vector<std::uint8_t> alike;
    add_alike_words(levels, 0, count, smallest, reachable, 1, alike, counts);
}

std::vector<PeriodicRegion> find_byte_periodic_regions(FileBytes bytes,
                                                       const PeriodScanSettings& settings,
                                                       const PassProgress& progress) {
    std::vector<PeriodicRegion> found;
    std::vector<OpenRegion> open;
    // How alike each open region's period is over the whole window.
    std::vector<int> open_alike;
    struct Probe {
        int alike;
        int period;
    };
    std::vector<Probe> probes;
    std::vector<std::uint8_t> probe_counts;
    // How many of the best periods so far are how alike.
    std::vector<int> kept_alike;
    constexpr int probe_share = 4;
    constexpr std::size_t closer_looks = 24;
    const int pixels = settings.window_pixels;
    const ByteOffset size = static_cast<ByteOffset>(bytes.size());
    // A window this alike at a period looks flat there.
    const int flat = pixels * 9 / 10;

    auto close_region = [&](OpenRegion& region) {
        if (region.region.windows >= 1) found.push_back(region.region);
    };

    ByteOffset next_report = 0;
    for (ByteOffset at = 0; at + pixels + smallest_width_px <= size;
         at += settings.window_stride_bytes) {
        if (at >= next_report) {
            progress.report(static_cast<std::uint64_t>(at), static_cast<std::uint64_t>(size));
            next_report = at + (ByteOffset{1} << 20);
        }
        const bool words = clear_top_bit_parity(bytes, at, pixels + largest_period_bytes) >= 0;
        const int largest = words ? largest_period_bytes : largest_width_px;
        const std::uint8_t* window = bytes.data() + at;
        const int tolerance = tolerance_of(window, pixels);
        // First a quarter of the window at every period, then the whole
        // window at the few periods that did best and at those of the open
        // regions: most periods of most windows are plainly not rows.
        const int probe = pixels / probe_share;
        const int reachable = static_cast<int>(std::min<ByteOffset>(largest, size - at - pixels));
        count_probe(window, probe, reachable, tolerance, probe_counts);
        // Beyond 1024 only whole colour words can be rows.
        const int any_parity = std::min(reachable, largest_width_px);
        // (The counts of any parity added up in an int, which the compiler
        // widens: at most 1024 of at most 64.)
        int any_parity_sum = 0;
        long periods = std::max(0, any_parity - smallest_width_px + 1);
        for (int period = smallest_width_px; period <= any_parity; ++period)
            any_parity_sum += probe_counts[static_cast<std::size_t>(period)];
        long sum = any_parity_sum;
        for (int period = largest_width_px + 2; period <= reachable; period += 2) {
            sum += probe_counts[static_cast<std::size_t>(period)];
            ++periods;
        }
        sum *= probe_share;
        if (periods == 0) break;
        const int mean = static_cast<int>(sum / periods);
        // The periods in order for the best few, less those that would
        // never be taken among them: the best are picked as a heap of the
        // first few, each period after them put in when more alike than
        // the least in it, and so the least in it is the least of the
        // most alike so far, counted here by how alike they are.
        probes.clear();
        kept_alike.assign(static_cast<std::size_t>(probe) + 1, 0);
        int least_kept = 0;
        auto keep = [&](int alike, int period) {
            probes.push_back({alike, period});
            ++kept_alike[static_cast<std::size_t>(alike)];
            if (probes.size() < closer_looks) return;
            if (probes.size() > closer_looks) --kept_alike[static_cast<std::size_t>(least_kept)];
            while (kept_alike[static_cast<std::size_t>(least_kept)] == 0) ++least_kept;
        };
        // (A run of periods none more alike than the least kept is passed
        // over at once.)
        auto sift = [&](int first, int last, int step) {
            for (int from = first; from <= last; from += sifted_run) {
                const int to = std::min(last, from + sifted_run - 1);
                if (probes.size() >= closer_looks &&
                    most_alike(probe_counts.data() + from, to - from + 1) <= least_kept) {
                    continue;
                }
                for (int period = from; period <= to; period += step) {
                    const int alike = probe_counts[static_cast<std::size_t>(period)];
                    if (probes.size() < closer_looks || alike > least_kept) keep(alike, period);
                }
            }
        };
        sift(smallest_width_px, any_parity, 1);
        sift(largest_width_px + 2, reachable, 2);
        const std::size_t looked_at = std::min(probes.size(), closer_looks);
        std::partial_sort(probes.begin(), probes.begin() + static_cast<std::ptrdiff_t>(looked_at),
                          probes.end(),
                          [](const Probe& a, const Probe& b) { return a.alike > b.alike; });
        int best_period = 0;
        int best_count = -1;
        auto look_closer = [&](int period) {
            const int alike = count_alike_bytes(window, window + period, pixels, tolerance);
            if (alike > best_count || (alike == best_count && period < best_period)) {
                best_count = alike;
                best_period = period;
            }
            return alike;
        };
        for (std::size_t k = 0; k < looked_at; ++k) look_closer(probes[k].period);
        // (A region's period beyond the window's largest or the file's end
        // is not alike at all.)
        open_alike.clear();
        for (const OpenRegion& region : open) {
            const int period = region.region.period_bytes;
            open_alike.push_back(
                period <= largest && at + pixels + period <= size ? look_closer(period) : 0);
        }
        // A peak well above what chance gives among a thousand periods.
        const double spread = std::sqrt(static_cast<double>(mean) + 1.0);
        const bool rows = best_count - mean >= pixels / 16 && (best_count - mean) >= 5.5 * spread;

        bool matched = false;
        for (std::size_t k = 0; k < open.size(); ++k) {
            OpenRegion& region = open[k];
            const int period = region.region.period_bytes;
            const int alike = open_alike[k];
            const bool agrees =
                alike >= flat || (alike - mean >= std::max(pixels / 32.0, 3 * spread) &&
                                  2 * alike >= best_count + mean);
            if (agrees) {
                region.region.last = at;
                region.misses = 0;
                if (rows) ++region.region.windows;
                if (period == best_period) matched = true;
                if (rows && alike * 20 >= best_count * 19) matched = true;
            } else {
                ++region.misses;
            }
        }
        std::erase_if(open, [&](OpenRegion& region) {
            if (region.misses <= 1) return false;
            close_region(region);
            return true;
        });
        if (rows && !matched) open.push_back({{at, at, best_period, 1}, 0});
    }
    for (OpenRegion& region : open) close_region(region);
    std::sort(found.begin(), found.end(),
              [](const PeriodicRegion& a, const PeriodicRegion& b) { return a.first < b.first; });
    return found;
}

namespace {

// The pixels of the `window` from `data` where the row changes, as their
// offsets from `data` plus `offset`: the first 255, so that their counts
// fit a byte. (Each pixel is written down and kept by a count, not
// branched on: where the row changes is seldom foreseen.)
int edge_voters(const std::uint8_t* data, int window, int tolerance, int offset, int* voters) {
    const auto shift = static_cast<std::uint8_t>(tolerance);
    const auto width = static_cast<std::uint8_t>(2 * tolerance);
    int voting = 0;
    for (int k = 0; k < window && voting < 255; ++k) {
        voters[voting] = offset + k;
        voting += static_cast<std::uint8_t>(data[k + 1] - data[k] + shift) > width;
    }
    return voting;
}

// For every period from smallest_width_px to `reachable`, how many of the
// `count` pixels data[k] for the offsets k of `from` are alike the pixel
// one period on, times `weight`, added to totals[period]: 255 pixels at a
// time, counted in bytes.
void add_weighted_votes(const std::uint8_t* data, const int* from, std::size_t count, int reachable,
                        int tolerance, long weight, std::vector<long>& totals,
                        std::vector<std::uint8_t>& counts) {
    for (std::size_t done = 0; done < count; done += 255) {
        const int voting = static_cast<int>(std::min<std::size_t>(255, count - done));
        counts.assign(static_cast<std::size_t>(reachable) + 1, 0);
        add_alike_at_periods(data, from + done, voting, reachable, tolerance, counts.data());
        for (int period = smallest_width_px; period <= reachable; ++period)
            totals[period] += weight * counts[period];
    }
}

// best_period_over's votes of the pixels where the row changes in the
// windows from `starts`, added to totals[period] for each period; the
// number of votes. Windows that overlap (those over a short stretch) share
// most of their voters: each is then counted once, times the windows it
// votes in, where the windows reach the same periods.
long add_edge_votes(FileBytes bytes, const std::vector<ByteOffset>& starts, int window, int largest,
                    std::vector<long>& totals) {
    auto reachable_at = [&](ByteOffset at) {
        return static_cast<int>(std::clamp<ByteOffset>(
            static_cast<ByteOffset>(bytes.size()) - at - window - 1, 0, largest));
    };
    const ByteOffset base = starts.front();
    const ByteOffset room = starts.back() + window - base;
    bool shared = room <= 16 * static_cast<ByteOffset>(window) && starts.size() < 256;
    for (std::size_t k = 0; k < starts.size(); ++k) {
        shared = shared && reachable_at(starts[k]) == reachable_at(base) &&
                 (k == 0 || starts[k] - starts[k - 1] < window);
    }
    std::vector<std::uint8_t> counts;
    std::vector<int> voters(static_cast<std::size_t>(window));
    long edges = 0;
    if (!shared) {
        for (ByteOffset at : starts) {
            const int tolerance = index_tolerance_at(bytes, at, window);
            const std::uint8_t* data = bytes.data() + at;
            const int voting = edge_voters(data, window, tolerance, 0, voters.data());
            add_weighted_votes(data, voters.data(), static_cast<std::size_t>(voting),
                               reachable_at(at), tolerance, 1, totals, counts);
            edges += voting;
        }
        return edges;
    }
    // How many windows each pixel of the stretch votes in, at each of the
    // two tolerances.
    std::array<std::vector<std::uint8_t>, 2> windows_voted;
    for (std::vector<std::uint8_t>& voted : windows_voted)
        voted.assign(static_cast<std::size_t>(room), 0);
    std::array<int, 2> tolerances{0, index_tolerance};
    for (ByteOffset at : starts) {
        const int tolerance = index_tolerance_at(bytes, at, window);
        const int voting = edge_voters(bytes.data() + at, window, tolerance,
                                       static_cast<int>(at - base), voters.data());
        std::vector<std::uint8_t>& voted = windows_voted[tolerance == 0 ? 0 : 1];
        for (int k = 0; k < voting; ++k) ++voted[static_cast<std::size_t>(voters[k])];
        edges += voting;
    }
    // The voters by tolerance and by how many windows they vote in.
    std::vector<std::vector<int>> by_weight(starts.size() + 1);
    for (std::size_t side = 0; side < 2; ++side) {
        for (std::vector<int>& weighed : by_weight) weighed.clear();
        for (std::size_t k = 0; k < windows_voted[side].size(); ++k) {
            const std::uint8_t weight = windows_voted[side][k];
            if (weight != 0) by_weight[weight].push_back(static_cast<int>(k));
        }
        for (std::size_t weight = 1; weight < by_weight.size(); ++weight) {
            add_weighted_votes(bytes.data() + base, by_weight[weight].data(),
                               by_weight[weight].size(), reachable_at(base), tolerances[side],
                               static_cast<long>(weight), totals, counts);
        }
    }
    return edges;
}

// best_period_over's votes of every colour word in the windows of
// `window` words from `starts`, added to totals[period] for each period,
// when the windows overlap and reach the same periods: each word counted
// once, times the windows that hold it (the same for a run of words).
// False, with nothing added, for windows that do not.
bool add_shared_word_votes(FileBytes bytes, const std::vector<ByteOffset>& starts, int window,
                           int largest, std::vector<long>& totals) {
    auto reachable_at = [&](ByteOffset at) {
        const ByteOffset room = (static_cast<ByteOffset>(bytes.size()) - at) / 2 - window;
        return static_cast<int>(std::min<ByteOffset>(largest, room));
    };
    const ByteOffset base = starts.front();
    const int reachable = reachable_at(base);
    const ByteOffset room = (starts.back() - base) / 2 + window;
    bool shared = room <= 16 * static_cast<ByteOffset>(window) && reachable >= smallest_width_px;
    for (std::size_t k = 0; k < starts.size(); ++k) {
        shared = shared && reachable_at(starts[k]) == reachable && (starts[k] - base) % 2 == 0 &&
                 (k == 0 || starts[k] - starts[k - 1] < 2 * static_cast<ByteOffset>(window));
    }
    if (!shared) return false;
    // How many windows hold each word, from where each starts and ends.
    std::vector<long> holding(static_cast<std::size_t>(room) + 1, 0);
    for (ByteOffset at : starts) {
        const auto word = static_cast<std::size_t>((at - base) / 2);
        ++holding[word];
        --holding[word + static_cast<std::size_t>(window)];
    }
    const WordLevels levels = levels_from(bytes, base, static_cast<std::size_t>(room + reachable));
    std::vector<std::uint8_t> alike;
    long windows = 0;
    for (int from = 0; from < room;) {
        windows += holding[static_cast<std::size_t>(from)];
        int to = from + 1;
        while (to < room && holding[static_cast<std::size_t>(to)] == 0) ++to;
        if (windows > 0)
            add_alike_words(levels, from, to - from, smallest_width_px, reachable, windows, alike,
                            totals);
        from = to;
    }
    return true;
}

}  // namespace

int best_period_over(FileBytes bytes, ByteOffset first, ByteOffset last, Likeness likeness,
                     int samples) {
    const int pixel_bytes = likeness == Likeness::colour ? 2 : 1;
    const int largest = largest_width_px;
    const int window = 256;
    const ByteOffset span =
        std::max<ByteOffset>(0, last - first - static_cast<ByteOffset>(window) * pixel_bytes);
    const int windows = std::max(1, samples);
    std::vector<ByteOffset> starts;
    for (int sample = 0; sample < windows; ++sample) {
        ByteOffset at = first + span * sample / windows;
        if (likeness == Likeness::colour) at = first + ((at - first) & ~ByteOffset{1});
        starts.push_back(at);
    }
    std::vector<long> totals(static_cast<std::size_t>(largest) + 1, 0);
    // Only pixels where the row changes vote: in a stretch of one colour
    // across a row (a sky shading from top to bottom) every shift along
    // the row is alike, and more alike than the row below; where the row
    // changes, the row below changes alike, and a shift along it does not.
    const long edges =
        likeness == Likeness::index ? add_edge_votes(bytes, starts, window, largest, totals) : 0;
    if (edges < 32) {
        // Too flat to tell by its changes (or colour words): all pixels vote.
        std::fill(totals.begin(), totals.end(), 0);
        if (likeness != Likeness::colour ||
            !add_shared_word_votes(bytes, starts, window, largest, totals)) {
            std::vector<int> counts;
            for (ByteOffset at : starts) {
                count_alike_at_periods(bytes, at, window, likeness, smallest_width_px, largest,
                                       counts);
                for (int period = smallest_width_px; period <= largest; ++period)
                    totals[period] += counts[period];
            }
        }
    }
    int best = smallest_width_px;
    for (int period = smallest_width_px; period <= largest; ++period) {
        if (totals[period] > totals[best]) best = period;
    }
    // Rows two or more apart are alike too; the picture's own row is the
    // shortest period that does about as well.
    for (int divisor = 8; divisor >= 2; --divisor) {
        if (best % divisor != 0) continue;
        const int part = best / divisor;
        if (part >= smallest_width_px && totals[part] * 100 >= totals[best] * 97) return part;
    }
    return best;
}
