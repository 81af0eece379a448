#include "zorvanik-find/finder.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <map>
#include <tuple>
#include <unordered_map>

#include "zorvanik-find/byte_balance.h"
#include "zorvanik-find/colour_space.h"
#include "zorvanik-find/direct_reading.h"
#include "zorvanik-find/first_seen_order.h"
#include "zorvanik-find/listed_chunks.h"
#include "zorvanik-find/palette_match.h"
#include "zorvanik-find/palette_scan.h"
#include "zorvanik-find/period_scan.h"
#include "zorvanik-find/picture_bounds.h"
#include "zorvanik-find/picture_fit.h"
#include "zorvanik-find/picture_overlaps.h"
#include "zorvanik-find/picture_shape.h"
#include "zorvanik-find/record_table.h"
#include "zorvanik-find/seen_words.h"
#include "zorvanik-find/set_apart_stretches.h"
#include "zorvanik-find/shade_ramp.h"
#include "zorvanik-find/size_fields.h"
#include "zorvanik-find/stray_indices.h"
#include "zorvanik-find/top_bit_map.h"
#include "zorvanik-find/written_text.h"

namespace {

constexpr int palette_candidate_limit = 1024;
constexpr int screen_pairs = 64;
constexpr int first_pairs = 128;
constexpr int first_palettes = 400;
constexpr ByteOffset sweep_bytes = 128;
constexpr int quick_pairs = 192;
constexpr int full_pairs = 1536;
// The best few indexed pictures are scored once more from this many pairs:
// a picture of noise (granite, static) looks natural through its palette
// by a margin that a smaller sample can hide, and ranks by chance among
// tables read through the same palette.
constexpr int last_pairs = 8192;
constexpr std::size_t rescored = 16;
constexpr int smallest_height_px = 4;
constexpr int smallest_picture_px = 256;
// A region weighed this little by its bytes' balance is sound or noise.
constexpr double sound_or_noise = 0.35;
// A listed part that starts at most this many rows before a picture found
// may be its start whatever the part's length.
constexpr ByteOffset listed_reach_rows = 3;
// Rows at another width that divides a listed part are the picture's when
// they are closer than this share of the distance at the width found. (A
// picture shaded or dithered in lines is closer two rows apart than one and
// is read at twice its width; at its own it is closer by only a quarter.)
constexpr double much_closer_rows = 0.745;
// Or this share, for a width neither within a few pixels nor a half or a
// third of the width found: rows of a picture that change little line up
// at many widths, nearly as well.
constexpr double unrelated_closer_rows = 0.65;
// Or, when the width found does not divide the part, a dividing one within
// a few pixels whose rows are at most this much farther apart. (A picture
// with slanting strokes can line up better a pixel off its width; the part
// is whole rows of its own.)
constexpr double nearly_as_close_rows = 1.5;
// A picture read at a shorter width that does not divide its own has, one
// row apart, pixels on two of its rows wherever the short row runs over the
// end of a long one: those are at least this much farther apart than the
// rest, and more so than across the row ends of widths a pixel or two off.
constexpr double seam_contrast_rows = 2.0;
// And its rows at its own width are then at most this much farther apart
// four deep than at the short one: a picture stretched sideways is closer at
// a short width only by how alike its neighbours in a row are, while the
// rows of one read at a wider width not its own are much farther apart.
constexpr double seamed_width_reach = 2.0;
// A listed part up to this long is looked at on its own for a picture.
constexpr ByteOffset largest_listed_picture = 4 << 20;
// A stretch that the bytes around it set apart is looked at on its own
// from this many bytes: fewer can line up by chance.
constexpr std::size_t set_apart_shortest = 1024;
// And up to this many: a larger picture spans many of the period scan's
// windows, which see it.
constexpr std::size_t set_apart_longest = 16 << 10;
// Its width is one that divides it and whose rows are at most this share
// of the distance a pixel or two beside, and this share of the width
// found's.
constexpr double set_apart_dip = 0.92;
constexpr double set_apart_dip_margin = 0.95;
// Or, for a width a pixel or two beside one found that does not divide it,
// this share of the width found's.
constexpr double set_apart_slant_margin = 1.1;
// Bytes at its ends that may be another part's, in all and at its start
// (a stray small byte of the data before it; the black first entry of a
// palette after it).
constexpr ByteOffset set_apart_rough_bytes = 8;
constexpr ByteOffset set_apart_stray_bytes = 3;
// How much more often than by chance its bytes must be the same as the
// next to be looked at.
constexpr double set_apart_alike = 1.1;
// How many such stretches are looked at, and how many more for each MiB of
// the file.
constexpr std::size_t set_apart_looks = 32;
constexpr std::size_t set_apart_looks_per_mib = 8;
// How much a palette's own look counts beside how the picture looks
// through it, when the last choice is made.
constexpr double palette_weight = 0.35;
// And how much it counts that a palette ends where the picture's indices do.
constexpr double range_fit_weight = 0.3;
// What it costs a palette to start where no listed part does, in a file
// that lists its parts.
constexpr double unlisted_palette_cost = 0.3;
// What it costs a palette whose entries the picture uses are all steps of
// shading ramps (less for a share of them).
constexpr double shade_ramp_cost = 0.35;
// A listed part of at most this many bytes may be a palette on its own.
constexpr ByteOffset palette_part_bytes = 1024;
// The last, widest palette search is for pictures that score at least
// this through the first palette chosen.
constexpr double worth_a_closer_look = 0.2;
// Where it looks: this many bytes either side of each of the most
// plausible palette candidates (their words tell where they start only to
// an entry or two), and this many before and after the picture.
constexpr ByteOffset place_sweep = 4;
constexpr ByteOffset nearby_bytes = 1024;
constexpr std::size_t swept_candidates = 32;
// The most plausible of them, each tried at its best start of its own.
constexpr std::size_t refined_candidates = 8;
// What it costs a candidate to run across the parts that the file's
// directory lists.
constexpr double across_parts = 0.5;
// Palette candidates at least this plausible bound the rows of an indexed
// picture (no such words lie inside a picture: its pixels read as colour
// words repeat, and their green bits do not vary as colours' do), to within
// this many bytes.
constexpr double bounding_palette = 0.55;
constexpr ByteOffset palette_slack = 16;
// A palette at least this plausible that a picture is first drawn through
// bounds its rows where it lies after them; and where it lies before them,
// when it has at most this many colours (a palette of many, a few entries
// off, can reach into the picture's first rows).
constexpr double bounding_own_palette = 0.3;
constexpr int bounding_colours = 64;
// The black entries this many bytes either side of the palette chosen are
// tried as its start too.
constexpr ByteOffset black_reach = 16;

// Larger pictures are likelier real: a few hundred bytes can line up by
// chance, tens of thousands hardly.
double size_weight(const Candidate& picture) {
    const double pixels = static_cast<double>(picture.width_px) * picture.height_px;
    return 1.0 - std::exp(-pixels / 1500.0);
}

// A picture lines up row under row (coherent) and looks smooth where its
// pixel values change (natural); tables of numbers have the one without
// the other, so the two are multiplied.
double picture_score(const Candidate& picture, const Fit& fit, double palette_plausibility) {
    const double looks = std::sqrt(std::max(0.0, fit.coherent) * std::max(0.0, fit.natural));
    return size_weight(picture) * looks * (0.7 + 0.3 * palette_plausibility);
}

bool overlaps(ByteOffset a_first, ByteOffset a_end, ByteOffset b_first, ByteOffset b_end) {
    return a_first < b_end && b_first < a_end;
}

struct PaletteChoice {
    ByteOffset offset = -1;
    Fit fit;
    double plausibility = 0;
    // One more than the largest index the picture was seen to use, or the
    // palette's colours when they are more: bytes above it are no pixels of
    // it.
    int entries_used = 256;
    // One more than the largest index the picture was seen to use.
    int reach = 256;
};

double choice_value(const Fit& fit, double plausibility) {
    return fit.natural + 0.3 * plausibility;
}

// How many entries of the palette at `offset` hold colours: up to the first
// word with bit 15 set, less the 0 words at the end (the rest of a palette
// of fewer colours). A picture through it uses no index beyond.
int colour_entries(FileBytes bytes, ByteOffset offset) {
    int entries = 0;
    int last_set = 0;
    for (; entries < 256; ++entries) {
        const auto at = static_cast<std::size_t>(offset) + 2 * static_cast<std::size_t>(entries);
        if (at + 1 >= bytes.size() || bytes[at] >= 0x80) break;
        if (word_at(bytes, at) != 0) last_set = entries + 1;
    }
    return last_set;
}

// colour_entries of a palette right before a picture of small indices,
// whose words have bit 15 clear too: its colours end where the words
// begin to repeat as a picture's do (two repeats a few words apart).
int entries_before_repeats(FileBytes bytes, ByteOffset offset) {
    thread_local SeenWords seen;
    auto word = [&](int entry) {
        return word_at(bytes,
                       static_cast<std::size_t>(offset) + 2 * static_cast<std::size_t>(entry));
    };
    return words_before_repeats(word, colour_entries(bytes, offset), seen);
}

// The palette candidates with what every picture asks of them, worked out
// once: their colours, level by level side by side, where their words
// have bit 15 set, and the plausibility of offsets near them.
class PaletteBook {
  public:
    PaletteBook(FileBytes bytes, const TopBitMap& top_bits,
                std::vector<PaletteCandidate> candidates)
        : candidates_(std::move(candidates)), top_bits_(top_bits), window_(bytes) {
        const std::size_t count = candidates_.size();
        for (const PaletteCandidate& candidate : candidates_) {
            if (candidate.plausibility >= bounding_palette)
                bounding_.push_back(
                    {candidate.offset, candidate.offset + 2 * candidate.filled_entries});
        }
        std::sort(bounding_.begin(), bounding_.end());
        for (std::size_t level = 0; level < 3; ++level) columns_[level].assign(256 * count, 0);
        for (std::size_t k = 0; k < count; ++k) {
            const PaletteLevels levels = palette_levels_at(bytes, candidates_[k].offset);
            for (std::size_t entry = 0; entry < 256; ++entry) {
                columns_[0][entry * count + k] = levels[entry].red;
                columns_[1][entry * count + k] = levels[entry].green;
                columns_[2][entry * count + k] = levels[entry].blue;
            }
        }
    }
    const std::vector<PaletteCandidate>& candidates() const { return candidates_; }
    const TopBitMap& top_bits() const { return top_bits_; }
    // The first `count` candidates' colours side by side.
    PaletteColumns columns(int count) const {
        return {columns_[0].data(), columns_[1].data(), columns_[2].data(), candidates_.size(),
                count};
    }
    // The plausibility of the `entries` words from `offset`, for offsets
    // asked for again and again: kept.
    double plausibility_at(ByteOffset offset, int entries) {
        const ByteOffset key = offset * 256 + (entries - 1);
        const auto found = plausibility_.find(key);
        if (found != plausibility_.end()) return found->second;
        const double plausibility = palette_plausibility(window_.measure(offset, entries));
        plausibility_.emplace(key, plausibility);
        return plausibility;
    }

    // The bytes from which a picture's rows around [first, end) may be
    // sought: after the last very plausible palette before it and up to the
    // first after it (to within the few bytes that a palette candidate's
    // start may be off), rows of the width found run on through palettes
    // that lie between pictures, which no picture holds.
    std::pair<ByteOffset, ByteOffset> bounds_around(ByteOffset first, ByteOffset end,
                                                    std::size_t size) const {
        ByteOffset low = 0;
        auto high = static_cast<ByteOffset>(size);
        for (const auto& [start, stop] : bounding_) {
            if (stop - palette_slack <= first) low = std::max(low, stop - palette_slack);
            if (start + palette_slack >= end) {
                high = std::min(high, start + palette_slack);
                break;
            }
        }
        return {low, high};
    }

  private:
    std::vector<PaletteCandidate> candidates_;
    std::vector<std::pair<ByteOffset, ByteOffset>> bounding_;  // [start, end), in file order
    std::array<std::vector<std::uint8_t>, 3> columns_;
    std::unordered_map<ByteOffset, double> plausibility_;
    const TopBitMap& top_bits_;
    // Offsets one byte from others asked for, mostly.
    PaletteWindow window_;
};

// The first `kept` of `items` in the order std::sort by `before` puts
// them, the rest dropped. When none of those ties with the next nor the
// last of them with any of the rest, that order is the only one and a
// partial sort finds it for less; otherwise all are sorted.
template <typename Item, typename Before>
void keep_first(std::vector<Item>& items, std::size_t kept, Before before) {
    kept = std::min(kept, items.size());
    if (kept == 0) {
        items.clear();
        return;
    }
    const std::vector<Item> given = items;
    std::partial_sort(items.begin(), items.begin() + static_cast<std::ptrdiff_t>(kept), items.end(),
                      before);
    bool untied = true;
    for (std::size_t k = 1; k < items.size() && untied; ++k)
        untied = before(items[std::min(k, kept) - 1], items[k]);
    if (!untied) {
        items = given;
        std::sort(items.begin(), items.end(), before);
    }
    items.resize(kept);
}

// The palettes worth trying for a picture, and among the offsets around
// each (a palette's words alone do not tell where it starts to the byte)
// the one through which the picture looks most natural.
// How hard to look for a picture's palette: a region that few windows agreed
// on is more often other data, and is given less time.
enum class Effort { full, brief };

PaletteChoice choose_palette(FileBytes bytes, const Candidate& picture, PaletteBook& book,
                             Effort effort, ByteOffset rough_edge) {
    // The pairs are picked at random, so the first of them are a smaller
    // sample of the same kind.
    const PixelPairs& all_pairs = sample_pixel_pairs(bytes, picture, full_pairs);
    const ByteOffset size = static_cast<ByteOffset>(bytes.size());
    // The entries that the picture really uses (a stray byte or two aside):
    // each must be a colour word with bit 15 clear, and a real palette
    // gives them different colours.
    // (Counted four ways, a byte in each turn, and added after: a run of
    // one index does not wait on its own count.)
    std::array<std::array<long, 256>, 4> counted{};
    const ByteOffset end = std::min<ByteOffset>(picture.end(), size);
    const ByteOffset step = std::max<ByteOffset>(1, (end - picture.header) / 65536);
    long seen = 0;
    ByteOffset counting = picture.header;
    for (; counting + 3 * step < end; counting += 4 * step, seen += 4) {
        ++counted[0][bytes[static_cast<std::size_t>(counting)]];
        ++counted[1][bytes[static_cast<std::size_t>(counting + step)]];
        ++counted[2][bytes[static_cast<std::size_t>(counting + 2 * step)]];
        ++counted[3][bytes[static_cast<std::size_t>(counting + 3 * step)]];
    }
    for (; counting < end; counting += step, ++seen)
        ++counted[static_cast<std::size_t>(seen & 3)][bytes[static_cast<std::size_t>(counting)]];
    std::array<long, 256> uses{};
    for (std::size_t index = 0; index < 256; ++index)
        uses[index] = counted[0][index] + counted[1][index] + counted[2][index] + counted[3][index];
    std::vector<int> used;
    for (int index = 0; index < 256; ++index) {
        if (uses[index] >= std::max<long>(2, seen / 20000)) used.push_back(index);
    }
    if (used.empty()) return {};
    // (Of a picture of few colours, the stray bytes at the stretch's rough
    // ends are no indices of it.)
    const std::size_t own = own_indices(uses, used);
    const bool strays = own < used.size();
    used.resize(own);
    const int reach = used.back() + 1;
    EntrySet used_set{};
    for (int index : used)
        used_set[static_cast<std::size_t>(index / 64)] |= std::uint64_t{1} << (index % 64);
    // The pairs of stray bytes are no neighbours in the picture, and through
    // its own palette (a few colours, then other words) far apart: they are
    // left out.
    PixelPairs own_pairs;
    if (strays) {
        auto own_index = [&](std::uint16_t value) {
            const auto index = static_cast<std::size_t>(value & 255);
            return (used_set[index / 64] >> (index % 64) & 1) != 0;
        };
        for (auto kind : {&PixelPairs::across, &PixelPairs::down, &PixelPairs::random}) {
            for (const PixelPair& pair : all_pairs.*kind) {
                if (own_index(pair.first) && own_index(pair.second))
                    (own_pairs.*kind).push_back(pair);
            }
        }
        own_pairs.entries_used = all_pairs.entries_used;
    }
    const PixelPairs& sample = strays ? own_pairs : all_pairs;
    // (All the pairs are fitted through a few palettes only, one by one.)
    const std::vector<PairTally> tallies =
        tallies_of(sample, {screen_pairs, first_pairs, quick_pairs});
    const PairTally& screen = tallies[0];
    const PairTally& first = tallies[1];
    const PairTally& quick = tallies[2];
    const PixelPairs& full = sample;
    // (The stretch's ends are rough: a palette just before or after the
    // picture may lie partly inside it, up to a quarter of it at each end.)
    const ByteOffset edge = std::min(rough_edge, picture.byte_count() / 4);
    const ByteOffset inner_first = picture.header + edge;
    const ByteOffset inner_end = picture.end() - edge;
    auto usable = [&](ByteOffset offset) {
        if (offset < 0 || offset + 2 * reach > size ||
            overlaps(offset, offset + 2 * reach, inner_first, inner_end)) {
            return false;
        }
        return book.top_bits().clear(offset, used_set);
    };
    thread_local SeenWords words_seen;
    auto repeated_share = [&](ByteOffset offset) {
        words_seen.start();
        long distinct = 0;
        for (int index : used) {
            const std::uint16_t word = word_at(bytes, static_cast<std::size_t>(offset + 2 * index));
            if (!words_seen.seen(word)) ++distinct;
        }
        return 1.0 - static_cast<double>(distinct) / static_cast<double>(used.size());
    };

    struct Tried {
        double value;
        ByteOffset offset;
        double plausibility = 0;  // of the `reach` words from the offset, once known
    };
    auto by_value = [](const Tried& a, const Tried& b) { return a.value > b.value; };
    std::vector<Tried> tried;
    int considered = 0;
    const std::vector<PaletteCandidate>& palettes = book.candidates();
    std::vector<std::size_t> screened;
    for (std::size_t k = 0; k < palettes.size(); ++k) {
        if (!usable(palettes[k].offset)) continue;
        if (++considered > (effort == Effort::full ? first_palettes : first_palettes / 4)) break;
        screened.push_back(k);
    }
    std::vector<Fit> fits;
    if (!screened.empty())
        fit_through_columns(screen, book.columns(static_cast<int>(screened.back() + 1)), screened,
                            fits);
    for (std::size_t k : screened)
        tried.push_back({choice_value(fits[k], palettes[k].plausibility), palettes[k].offset});
    keep_first(tried, effort == Effort::full ? 4 : 1, by_value);

    // Around the best: every offset within 128 bytes, first with few pairs,
    // then the best of those with more. A palette's words alone seldom tell
    // where it starts: what lies before it may look like colour words too.
    std::vector<Tried> around;
    std::vector<ByteOffset> starts;
    for (const Tried& start : tried) {
        // Offsets of the candidate's parity: the other one pairs each high
        // byte with the wrong low byte.
        // (Within half that for a region given less time.) A stretch of
        // words that all look like colours, text before a palette say, is
        // proposed as one candidate, which may lie far from its start.
        const ByteOffset sweep = effort == Effort::full ? sweep_bytes : sweep_bytes / 2;
        // (Each sweep rises, and is merged into those before it.)
        const auto before = static_cast<std::ptrdiff_t>(starts.size());
        for (ByteOffset offset = start.offset - sweep; offset <= start.offset + sweep;
             offset += 2) {
            starts.push_back(offset);
        }
        std::inplace_merge(starts.begin(), starts.begin() + before, starts.end());
    }
    starts.erase(std::unique(starts.begin(), starts.end()), starts.end());
    // The words of each stretch of the sweep, decoded once for all the
    // offsets in it, at each parity one of its offsets has (a word apart,
    // entry e of one offset is entry e + 1 of the one before), and the
    // picture through all of them.
    std::array<std::vector<std::uint8_t>, 3> words;
    std::vector<ByteOffset> swept;
    std::array<std::vector<std::size_t>, 2> wanted;
    std::array<std::vector<Fit>, 2> swept_fits;
    std::array<std::vector<PaletteTraits>, 2> swept_traits;
    for (std::size_t from = 0; from < starts.size();) {
        std::size_t to = from + 1;
        while (to < starts.size() && starts[to] - starts[to - 1] <= 2) ++to;
        const ByteOffset low = std::max<ByteOffset>(0, starts[from]);
        const ByteOffset high = std::min<ByteOffset>(size, starts[to - 1] + 512);
        swept.clear();
        for (std::vector<std::size_t>& words_on : wanted) words_on.clear();
        for (std::size_t k = from; k < to; ++k) {
            const ByteOffset offset = starts[k];
            if (!usable(offset) || offset + 2 * reach > high) continue;
            swept.push_back(offset);
            wanted[static_cast<std::size_t>((offset - low) & 1)].push_back(
                static_cast<std::size_t>((offset - low) / 2));
        }
        for (std::size_t parity = 0; parity < 2; ++parity) {
            if (wanted[parity].empty()) continue;
            const std::size_t offsets = wanted[parity].back() + 1;
            // Word i is at low + parity + 2 i; those from high - 1 on read 0.
            const std::size_t length = offsets + 256;
            for (std::vector<std::uint8_t>& level : words) level.assign(length, 0);
            for (std::size_t index = 0; index < length; ++index) {
                const ByteOffset at = low + static_cast<ByteOffset>(parity + 2 * index);
                if (at + 1 >= high) break;
                const Levels levels = levels_of_word(word_at(bytes, static_cast<std::size_t>(at)));
                words[0][index] = levels.red;
                words[1][index] = levels.green;
                words[2][index] = levels.blue;
            }
            fit_through_columns(
                screen,
                {words[0].data(), words[1].data(), words[2].data(), 1, static_cast<int>(offsets)},
                wanted[parity], swept_fits[parity]);
            // (The words' own look measured as they slide along.)
            measure_palettes_along(bytes, low + static_cast<ByteOffset>(parity), offsets, reach,
                                   swept_traits[parity]);
        }
        for (ByteOffset offset : swept) {
            const auto parity = static_cast<std::size_t>((offset - low) & 1);
            const auto place = static_cast<std::size_t>((offset - low) / 2);
            const Fit& fit = swept_fits[parity][place];
            const double plausibility = palette_plausibility(swept_traits[parity][place]);
            around.push_back({choice_value(fit, plausibility), offset, plausibility});
        }
        from = to;
    }
    // The best of those once more with more pairs: few pairs tell a
    // palette from other words, but not always one start from the next.
    keep_first(around, 24, by_value);
    for (Tried& candidate : around) {
        const Fit fit = fit_through_palette(first, packed_palette_at(bytes, candidate.offset));
        candidate.value = choice_value(fit, candidate.plausibility);
    }
    keep_first(around, 10, by_value);
    std::vector<Tried> near;
    for (const Tried& candidate : around) {
        // And the offsets one byte either side, in case the candidate's own
        // parity was the wrong one.
        for (ByteOffset offset : {candidate.offset, candidate.offset - 1, candidate.offset + 1}) {
            if (offset != candidate.offset && !usable(offset)) continue;
            const Fit fit = fit_through_palette(quick, packed_palette_at(bytes, offset));
            const double plausibility = offset == candidate.offset
                                            ? candidate.plausibility
                                            : book.plausibility_at(offset, reach);
            near.push_back(
                {choice_value(fit, plausibility) - repeated_share(offset), offset, plausibility});
        }
    }
    keep_first(near, 5, by_value);

    PaletteChoice best;
    double best_value = -1;
    for (const Tried& candidate : near) {
        const double plausibility = candidate.plausibility;
        const Fit fit = fit_through_palette(full, packed_palette_at(bytes, candidate.offset));
        const double value = choice_value(fit, plausibility) - repeated_share(candidate.offset);
        if (value > best_value) {
            best_value = value;
            best = {candidate.offset, fit, plausibility,
                    std::max(reach, colour_entries(bytes, candidate.offset)), reach};
        }
    }
    return best;
}

// A sum of row distances, and whether it holds all the depths asked for.
struct StackedDistance {
    double distance;
    bool whole;
};

// How far apart in colour pixels 1, 2, 3 and 4 rows apart are at `width`,
// summed, on pixels spread over [first, end). At a wrong width every row
// shifts the picture sideways once more, so the distance grows with the
// rows; at the right one it grows only as the picture changes downwards.
// (One row alone can mislead: shading dithered in a pattern that repeats
// every few rows can be closer on the diagonal.) The depths are measured
// one after another, each adding to the sum, and the sum so far comes back
// as soon as it is beyond `beyond`: the whole sum is larger still.
template <typename Distance>
StackedDistance stacked_row_distance(ByteOffset first, ByteOffset end, int pixel_bytes, int width,
                                     Distance&& apart, int deepest = 4,
                                     double beyond = std::numeric_limits<double>::infinity()) {
    double sum = 0;
    for (int rows = 1; rows <= deepest; ++rows) {
        if (sum > beyond) return {sum, false};
        const ByteOffset reach = static_cast<ByteOffset>(rows) * width * pixel_bytes;
        const ByteOffset last = end - reach - pixel_bytes;
        // A short picture is measured over the rows it has.
        if (last <= first) return {rows == 1 ? 1e300 : sum * deepest / (rows - 1), true};
        const ByteOffset step =
            std::max<ByteOffset>(1, (last - first) / 1024 / pixel_bytes) * pixel_bytes;
        // (Two pixels a step, summed apart: the loop waits less on itself.)
        long total = 0;
        long other = 0;
        ByteOffset at = first;
        for (; at + step < last; at += 2 * step) {
            total += apart(at, at + reach);
            other += apart(at + step, at + step + reach);
        }
        if (at < last) total += apart(at, at + reach);
        const long pairs = (last - first + step - 1) / step;
        sum += static_cast<double>(total + other) / static_cast<double>(pairs);
    }
    return {sum, true};
}

// stacked_row_distance for one picture's pixels and the distance between
// two of them, each stretch and width measured once: the widths sought
// around a period, the width over a grown stretch and the widths that
// divide a listed part come back to the same stretches at the same widths.
template <typename Distance>
class RowMeasure {
  public:
    RowMeasure(int pixel_bytes, Distance& apart) : pixel_bytes_(pixel_bytes), apart_(apart) {}
    double operator()(ByteOffset first, ByteOffset end, int width) {
        return within(first, end, width, std::numeric_limits<double>::infinity());
    }
    // The distance where it is at most `bound`; else some distance above
    // `bound`, measured only as far as that shows (and not kept).
    double within(ByteOffset first, ByteOffset end, int width, double bound) {
        const std::array<ByteOffset, 3> key{first, end, width};
        const auto known = measured_.find(key);
        if (known != measured_.end()) return known->second;
        const StackedDistance measured =
            stacked_row_distance(first, end, pixel_bytes_, width, apart_, 4, bound);
        if (measured.whole) measured_.emplace(key, measured.distance);
        return measured.distance;
    }
    // How much farther apart the pixels one row apart at `width` are where
    // they lie on two rows of `wider` than where they lie on one: 0 when too
    // few of either are seen.
    double seam_contrast(ByteOffset first, ByteOffset end, int width, int wider) {
        const ByteOffset pixels = (end - first) / pixel_bytes_ - width;
        if (pixels <= 0) return 0;
        const ByteOffset step = std::max<ByteOffset>(1, pixels / 8192);
        long across = 0;
        long across_count = 0;
        long along = 0;
        long along_count = 0;
        for (ByteOffset pixel = 0; pixel < pixels; pixel += step) {
            const ByteOffset at = first + pixel * pixel_bytes_;
            const long apart = apart_(at, at + static_cast<ByteOffset>(width) * pixel_bytes_);
            if (pixel % wider + width >= wider) {
                across += apart;
                ++across_count;
            } else {
                along += apart;
                ++along_count;
            }
        }
        if (across_count < 32 || along_count < 32) return 0;
        const double along_mean = static_cast<double>(along) / static_cast<double>(along_count);
        const double across_mean = static_cast<double>(across) / static_cast<double>(across_count);
        return across_mean / std::max(along_mean, 0.5);
    }
    // The distance one row apart only.
    double one_row(ByteOffset first, ByteOffset end, int width) {
        const std::array<ByteOffset, 3> key{first, end, width};
        const auto known = one_row_.find(key);
        if (known != one_row_.end()) return known->second;
        const double distance =
            stacked_row_distance(first, end, pixel_bytes_, width, apart_, 1).distance;
        one_row_.emplace(key, distance);
        return distance;
    }
    // How much closer the pixels one row apart at `width` are than those a
    // pixel or two beside them: a picture's rows line up at its own width
    // better than at its neighbours, where a picture that changes little
    // along its rows is as close at many short widths as at its own, but
    // no closer than a pixel further on.
    double row_dip(ByteOffset first, ByteOffset end, int width) {
        double beside = 0;
        for (int off : {-2, -1, 1, 2}) beside += one_row(first, end, width + off);
        return one_row(first, end, width) / std::max(beside / 4, 0.5);
    }

  private:
    int pixel_bytes_;
    Distance& apart_;
    std::map<std::array<ByteOffset, 3>, double> measured_;
    std::map<std::array<ByteOffset, 3>, double> one_row_;
};

// Widths at most this much farther apart four rows deep than the closest
// are told apart one row apart, when one is closer there by this share.
constexpr double alias_reach = 1.25;
constexpr double alias_margin = 0.85;
// Of the widths nearly as close as the closest (this share farther apart at
// most), the one that divides a picture's length is its width.
constexpr double span_reach = 1.12;
// Widths farther apart than this times the closest decide nothing: neither
// as aliases of it nor, once an alias took its place, as dividing widths
// (1.25 times 1.12 is 1.4).
constexpr double deciding_reach = 1.5;

struct WidthDistance {
    int width_px;
    double distance;
};

// The widths around `around`, those whose rows are closest first.
template <typename Measure>
std::vector<WidthDistance> widths_by_row_distance(ByteOffset first, ByteOffset end, int around,
                                                  Measure& rows) {
    std::vector<WidthDistance> widths;
    const int low = std::max(smallest_width_px, around - 4);
    const int high = std::min(largest_width_px, around + 4);
    // (`around` first, mostly the closest: the others are then measured
    // only as far as they could still decide.)
    const double at_around = around >= low && around <= high
                                 ? rows(first, end, around)
                                 : std::numeric_limits<double>::infinity();
    double closest = at_around;
    for (int width = low; width <= high; ++width) {
        const double distance =
            width == around ? at_around : rows.within(first, end, width, deciding_reach * closest);
        closest = std::min(closest, distance);
        widths.push_back({width, distance});
    }
    std::sort(widths.begin(), widths.end(), [](const WidthDistance& a, const WidthDistance& b) {
        return a.distance < b.distance;
    });
    // Rows stacked four deep line up at a wrong width too where a few of
    // its rows make whole rows of the picture (four of 9 pixels are three
    // of 12): of the widths nearly as close four deep, one much closer one
    // row apart is the picture's.
    auto aliased = [](int a, int b) {
        for (int rows_a = 1; rows_a <= 4; ++rows_a) {
            for (int rows_b = 1; rows_b <= 4; ++rows_b) {
                if (rows_a != rows_b && rows_a * a == rows_b * b) return true;
            }
        }
        return false;
    };
    std::size_t best = 0;
    // (The closest width's distance one row apart is measured only when
    // such a width is there to compare.)
    double best_one = -1;
    for (std::size_t k = 1; k < widths.size(); ++k) {
        if (widths[k].distance > alias_reach * widths.front().distance) break;
        if (!aliased(widths[k].width_px, widths.front().width_px)) continue;
        if (best_one < 0) best_one = rows.one_row(first, end, widths.front().width_px);
        const double one = rows.one_row(first, end, widths[k].width_px);
        if (one < alias_margin * best_one) {
            best = k;
            best_one = one;
        }
    }
    std::rotate(widths.begin(), widths.begin() + static_cast<std::ptrdiff_t>(best),
                widths.begin() + static_cast<std::ptrdiff_t>(best) + 1);
    return widths;
}

// The row length of the picture over [first, end) among `width`, the period
// its bytes repeat at best over the whole stretch, and their multiples and
// halves: the one whose rows stacked four deep are closest. A stretch grown
// well beyond where its rows were first seen to repeat may be another
// picture's rows, and a wrong width read at a multiple of the right one (or
// a half) is closer one row on than the right one only by chance.
template <typename Measure>
int width_over_stretch(FileBytes bytes, ByteOffset first, ByteOffset end, int width,
                       Likeness likeness, Measure& rows) {
    const int measured = best_period_over(bytes, first, end, likeness, 3);
    int best = width;
    double best_distance = rows(first, end, width);
    // (A width tried once is not tried again: it came no closer then.)
    std::array<int, 10> tried_widths{};
    std::size_t tried_count = 0;
    for (int base : {width, measured}) {
        for (int tried : {base, 2 * base, base / 2, 3 * base, base / 3}) {
            if (tried < smallest_width_px || tried > largest_width_px || tried == width) continue;
            const auto tried_end = tried_widths.begin() + static_cast<std::ptrdiff_t>(tried_count);
            if (std::find(tried_widths.begin(), tried_end, tried) != tried_end) continue;
            tried_widths[tried_count++] = tried;
            const double distance = rows.within(first, end, tried, best_distance);
            if (distance < best_distance) {
                best_distance = distance;
                best = tried;
            }
        }
    }
    return best;
}

// The width of a picture whose first and last pixel are known: a picture is
// whole rows, so of the widths nearly as close as the closest the one that
// divides its length (some pictures are closer on a slant than straight
// down, so the closest rows alone can be a pixel off). The closest when none
// divides it.
int width_of_span(const std::vector<WidthDistance>& widths, ByteOffset pixels) {
    for (const WidthDistance& width : widths) {
        if (width.distance > span_reach * widths.front().distance) break;
        if (pixels % width.width_px == 0 && pixels / width.width_px >= smallest_height_px)
            return width.width_px;
    }
    return widths.front().width_px;
}

// The width of a listed part's picture read at the shorter `width`, which
// need not divide it: the rows of a short width that does not divide the
// picture's own run over the ends of its rows. Of the wider widths that
// divide the part (and are not multiples of `width`), the one whose row ends
// part the pixels one row apart at `width` most clearly, more clearly than
// the widths a pixel or two off do, when its rows are nearly as close;
// `width` when none does.
template <typename RowDistance>
int width_by_row_ends(const ListedChunk& part, ByteOffset pixels, std::size_t file_size, int width,
                      RowDistance& row_distance) {
    const ByteOffset end = std::min<ByteOffset>(part.end, static_cast<ByteOffset>(file_size));
    auto contrast_at = [&](int wider) {
        return row_distance.seam_contrast(part.first, end, width, wider);
    };
    double most_contrast = seam_contrast_rows;
    int seamed = width;
    for (int other = 2 * width; other <= largest_width_px; ++other) {
        if (pixels % other != 0 || pixels / other < smallest_height_px || other % width == 0)
            continue;
        const double contrast = contrast_at(other);
        if (contrast <= most_contrast) continue;
        double off_width = 0;
        for (int off : {-2, -1, 1, 2}) off_width = std::max(off_width, contrast_at(other + off));
        if (contrast > off_width) {
            most_contrast = contrast;
            seamed = other;
        }
    }
    if (seamed != width && row_distance(part.first, end, seamed) >
                               seamed_width_reach * row_distance(part.first, end, width)) {
        return width;
    }
    return seamed;
}

// The first pixel of a picture `width` wide whose first pixel at `header`
// and end at `end` were found on their own, and are not whole rows apart.
// When the start that the end gives (whole rows before it) lies within
// the reach of the search for either, both searches weighed both starts
// and the rows cannot tell them apart: the two put the rows' ends in
// different columns, and a picture's left and right edges are seldom alike
// where the pixels inside a row often are. The start whose column seam is
// the less alike is taken.
template <typename Alike>
ByteOffset start_agreeing_with_end(FileBytes bytes, ByteOffset header, ByteOffset end, int width,
                                   Alike&& alike) {
    const ByteOffset row = width;
    const ByteOffset rows = (end - header + row / 2) / row;
    const ByteOffset from_end = end - rows * row;
    if (from_end < 1 || std::abs(from_end - header) > fine_reach_px) return header;
    auto seam_unlike = [&](ByteOffset start) {
        long count = 0;
        const ByteOffset stop = std::min<ByteOffset>(start + rows * row, bytes.size());
        for (ByteOffset at = start + row; at < stop; at += row) count += !alike(at - 1, at);
        return count;
    };
    return seam_unlike(from_end) > seam_unlike(header) ? from_end : header;
}

// A file's directory tells where its parts start and end, which the rows
// alone cannot always: padding or smooth data before a picture can look
// like more of its rows, and its first rows like padding. The listed part
// that holds most of the picture is taken as its bounds. A part that is not
// whole rows of the width found but is of another of `widths` nearly as
// close gives the picture that width. The picture starts where the part
// does when the part starts inside it, or before it by a few rows only in
// a part that is whole rows (first rows too noisy to line up with the
// next, a header of the part seldom leaving it whole rows), or before it
// when the bytes between are alike the pixels a row below them as the
// picture's own rows are (not a palette or other header of the part) and
// are a few rows only or the part is whole rows; it ends no later than the
// part.
// True when the picture now starts where the part does.
template <typename Alike, typename RowDistance>
bool fit_to_listed_chunk(FileBytes bytes, const std::vector<ListedChunk>& chunks,
                         const std::vector<WidthDistance>& widths, Candidate& picture,
                         Alike&& alike, RowDistance&& row_distance) {
    if (chunks.empty()) return false;
    const ByteOffset first = picture.header;
    const ByteOffset end = std::min<ByteOffset>(picture.end(), bytes.size());
    // (Parts may hold parts: a table of sizes, and one of offsets alone.)
    ListedChunk part{-1, -1, false};
    ByteOffset most = 0;
    for (auto it = chunks.begin(); it != chunks.end() && it->first < end; ++it) {
        const ByteOffset shared = std::min(end, it->end) - std::max(first, it->first);
        if (shared > most) {
            most = shared;
            part = *it;
        }
    }
    if (part.first < 0 || most * 2 < end - first) return false;

    const int pixel_bytes = picture.bytes_per_pixel();
    // Width and height fields just before the part, or at its start, that
    // make a picture ending exactly where the part does tell its size
    // whatever the rows found: rows that change little along a row (a sky)
    // line up at many widths.
    for (ByteOffset header : {part.first, part.first + 4}) {
        const FieldSize fields = fields_filling(bytes, header, part.end, pixel_bytes,
                                                smallest_width_px, largest_width_px);
        if (fields.width_px == 0) continue;
        picture.header = header;
        picture.width_px = fields.width_px;
        picture.height_px = fields.height_px;
        return true;
    }
    const ByteOffset part_length = part.end - part.first;
    auto whole_rows = [&](int width) {
        return part_length % (static_cast<ByteOffset>(width) * pixel_bytes) == 0;
    };
    int width = picture.width_px;
    if (!whole_rows(width) && part_length % pixel_bytes == 0) {
        const int other = width_of_span(widths, part_length / pixel_bytes);
        if (whole_rows(other)) width = other;
    }
    const ByteOffset row = static_cast<ByteOffset>(width) * pixel_bytes;
    ByteOffset header = first;
    if (part.first > first || part.set_apart) {
        header = part.first;
    } else if (part.first < first) {
        // The pixels before the header belong to it when they are alike the
        // pixels one row below about as often as its first rows are (told
        // from a few thousand of them spread over the stretch).
        auto alike_share = [&](ByteOffset a, ByteOffset b) {
            long count = 0;
            long looked = 0;
            const ByteOffset step = std::max<ByteOffset>(1, (b - a) / 4096) * pixel_bytes;
            for (ByteOffset at = a; at < b && at + row < end; at += step) {
                count += alike(at, at + row);
                ++looked;
            }
            return looked > 0 ? static_cast<double>(count) / static_cast<double>(looked) : 0.0;
        };
        // Less than a row apart, the two starts put the rows' ends in
        // different columns: a picture's left and right edges are seldom
        // alike, the pixels inside a row often. The start found is kept
        // when its column seam is clearly (twice) the less alike (the bytes
        // between are then the part's own header); else the listed one.
        auto seam_unlike = [&](ByteOffset start) {
            long count = 0;
            const ByteOffset step = std::max<ByteOffset>(1, (end - start) / row / 2048) * row;
            for (ByteOffset at = start + row; at + pixel_bytes <= end; at += step)
                count += !alike(at - pixel_bytes, at);
            return count;
        };
        const double inside = alike_share(first, std::min(end - row, first + 4 * row));
        const bool near = first - part.first <= listed_reach_rows * row;
        if (first - part.first < row) {
            if (2 * seam_unlike(part.first) >= seam_unlike(first)) header = part.first;
        } else if ((near && whole_rows(width)) ||
                   (alike_share(part.first, first) >= inside / 2 && (near || whole_rows(width)))) {
            header = part.first;
        }
    }
    ByteOffset last = std::min(end, part.end);
    if (last - header < smallest_height_px * row) return false;
    // A picture that starts with the part is whole rows of it: of the
    // widths that divide the part, one whose rows are much closer than those
    // at the width found is the picture's (rows that change little, a sky,
    // line up at many widths). The picture is then the whole part.
    if (header == part.first && part_length % pixel_bytes == 0) {
        const ByteOffset pixels = part_length / pixel_bytes;
        const ByteOffset span_end = std::min<ByteOffset>(part.end, bytes.size());
        // (A width that does not divide it gives way to a dividing one
        // within a few pixels whose rows are nearly as close.)
        const int found_width = width;
        const bool divides = pixels % width == 0;
        double best = row_distance(part.first, span_end, width);
        double bar = (divides ? much_closer_rows : nearly_as_close_rows) * best;
        for (int other = smallest_width_px; other <= largest_width_px; ++other) {
            if (pixels % other != 0 || pixels / other < smallest_height_px || other == width)
                continue;
            // (A half or a third of the width found is as near: rows two or
            // three apart line up too.)
            const bool near = std::abs(other - found_width) <= 4 ||
                              (found_width % other == 0 && found_width / other <= 3);
            const double below = near ? bar : unrelated_closer_rows * best;
            const double distance = row_distance.within(part.first, span_end, other, below);
            if (distance < below) {
                best = distance;
                bar = much_closer_rows * best;
                width = other;
                last = span_end;
            }
        }
    }
    // A stretch that the bytes around it set apart is the picture whole,
    // give or take a few bytes at its ends (a stray small byte of the data
    // before it, the black first entry of a palette after it): of the
    // widths that divide it so, the one whose rows line up clearly better
    // than a pixel beside them is its width, when the width found shows no
    // such dip.
    if (part.set_apart && header == part.first) {
        const ByteOffset span_end = std::min<ByteOffset>(part.end, bytes.size());
        // The least trimmed stretch that is whole rows of `other` wide; of
        // those trimmed as much, the one whose rows' ends are the least
        // alike the next rows' starts (a picture's left and right edges
        // seldom are).
        auto whole_trimmed = [&](int other) -> std::pair<ByteOffset, ByteOffset> {
            const ByteOffset other_row = static_cast<ByteOffset>(other) * pixel_bytes;
            for (ByteOffset trim = 0; trim <= set_apart_rough_bytes; ++trim) {
                const ByteOffset length = span_end - part.first - trim;
                if (length % other_row != 0 || length / other_row < smallest_height_px) continue;
                std::pair<ByteOffset, ByteOffset> best{-1, -1};
                long most_unlike = -1;
                for (ByteOffset before = 0; before <= std::min(trim, set_apart_stray_bytes);
                     before += pixel_bytes) {
                    const ByteOffset start = part.first + before;
                    long unlike = 0;
                    for (ByteOffset at = start + other_row; at < start + length; at += other_row)
                        unlike += !alike(at - pixel_bytes, at);
                    if (unlike > most_unlike) {
                        most_unlike = unlike;
                        best = {start, start + length};
                    }
                }
                return best;
            }
            return {-1, -1};
        };
        const double found_dip = row_distance.row_dip(part.first, span_end, width);
        const bool found_whole = whole_trimmed(width).first >= 0;
        double sharpest = std::numeric_limits<double>::infinity();
        int dipped = 0;
        std::pair<ByteOffset, ByteOffset> dipped_span;
        for (int other = smallest_width_px; other <= largest_width_px; ++other) {
            if (other == width) continue;
            const auto span = whole_trimmed(other);
            if (span.first < 0) continue;
            // (A width found a pixel or two off one that divides the
            // stretch, where it does not, lines up on a slant.)
            const bool beside = !found_whole && std::abs(other - width) <= 2;
            const double bar = std::min(set_apart_dip, found_dip * (beside ? set_apart_slant_margin
                                                                           : set_apart_dip_margin));
            const double dip = row_distance.row_dip(part.first, span_end, other);
            if (dip < bar && dip < sharpest) {
                sharpest = dip;
                dipped = other;
                dipped_span = span;
            }
        }
        if (dipped != 0) {
            width = dipped;
            header = dipped_span.first;
            last = dipped_span.second;
        } else if (found_whole) {
            std::tie(header, last) = whole_trimmed(width);
        }
    }
    if (header == part.first && part_length % pixel_bytes == 0) {
        const int seamed =
            width_by_row_ends(part, part_length / pixel_bytes, bytes.size(), width, row_distance);
        if (seamed != width) {
            width = seamed;
            last = std::min<ByteOffset>(part.end, bytes.size());
        }
    }
    const ByteOffset row_bytes = static_cast<ByteOffset>(width) * pixel_bytes;
    picture.header = header;
    picture.width_px = width;
    picture.height_px = static_cast<int>((last - header) / row_bytes);
    return header == part.first;
}

// fit_to_listed_chunk through the palette at `palette_offset`, kept only
// when the picture then starts where a listed part does.
bool starts_with_listed_chunk(FileBytes bytes, const std::vector<ListedChunk>& chunks,
                              const std::vector<WidthDistance>& widths, ByteOffset palette_offset,
                              Candidate& picture) {
    if (chunks.empty()) return false;
    const PaletteDistances distances(palette_levels_at(bytes, palette_offset));
    auto distance_of = [&](ByteOffset a, ByteOffset b) {
        return distances(bytes[static_cast<std::size_t>(a)], bytes[static_cast<std::size_t>(b)]);
    };
    auto alike = [&](ByteOffset a, ByteOffset b) { return distance_of(a, b) <= 6; };
    RowMeasure measure_rows(1, distance_of);
    Candidate fitted = picture;
    if (!fit_to_listed_chunk(bytes, chunks, widths, fitted, alike, measure_rows) ||
        fitted.width_px * fitted.height_px < smallest_picture_px) {
        return false;
    }
    picture = fitted;
    return true;
}

// Whether the picture is a listed part, to a row at its end: a picture of
// its own.
bool fills_listed_chunk(const std::vector<ListedChunk>& chunks, const Candidate& picture) {
    const auto part = std::lower_bound(
        chunks.begin(), chunks.end(), picture.header,
        [](const ListedChunk& chunk, ByteOffset value) { return chunk.first < value; });
    const ByteOffset row = static_cast<ByteOffset>(picture.width_px) * picture.bytes_per_pixel();
    return part != chunks.end() && part->first == picture.header &&
           std::abs(part->end - picture.end()) <= row;
}

// Where the last palette choice looks, beside the first choice: around
// each palette candidate (its words alone seldom tell where it starts to
// the byte) and just before and after the picture, where palettes often lie.
// In file order, as the best among them takes them.
std::vector<ByteOffset> palette_places(const PaletteBook& palettes, const Candidate& picture) {
    std::vector<ByteOffset> swept;
    const std::vector<PaletteCandidate>& candidates = palettes.candidates();
    for (std::size_t k = 0; k < std::min(candidates.size(), swept_candidates); ++k) {
        const PaletteCandidate& candidate = candidates[k];
        for (ByteOffset offset = candidate.offset - place_sweep;
             offset <= candidate.offset + place_sweep; ++offset) {
            swept.push_back(offset);
        }
    }
    std::sort(swept.begin(), swept.end());
    std::vector<ByteOffset> nearby;
    for (ByteOffset offset = picture.header - nearby_bytes; offset < picture.header; ++offset)
        nearby.push_back(offset);
    for (ByteOffset offset = picture.end(); offset < picture.end() + nearby_bytes; ++offset)
        nearby.push_back(offset);
    std::vector<ByteOffset> places(swept.size() + nearby.size());
    std::merge(swept.begin(), swept.end(), nearby.begin(), nearby.end(), places.begin());
    return places;
}

// The palette last of all over every neighbouring pixel of the picture
// as found: the one chosen, those one entry before and after it (a
// palette's words alone seldom tell where it starts), and the best of
// the places worth trying whose entries up to the picture's largest index
// are all colour words; the likeliest by how natural the picture looks
// through it, less its repeated colours, and how much it looks like a
// palette.
void choose_last_palette(FileBytes bytes, const TopBitMap& top_bits, const PaletteBook& palettes,
                         const std::vector<ListedChunk>& chunks, const Candidate& picture,
                         PaletteChoice& choice) {
    const PaletteJudge judge(bytes, picture);
    std::vector<ByteOffset> offsets{choice.offset, choice.offset - 2, choice.offset + 2};
    const PaletteMatch wide = judge.best_among(top_bits, palette_places(palettes, picture));
    if (wide.offset >= 0) offsets.push_back(wide.offset);
    // The best of those by how natural the picture looks can be a place
    // whose words only happen to suit it (a ramp, another picture's colours),
    // where the few most plausible palettes would win once their own look
    // counts: each of them is tried too, at the start that suits it best.
    const std::vector<PaletteCandidate>& book = palettes.candidates();
    for (std::size_t k = 0; k < std::min(book.size(), refined_candidates); ++k) {
        std::vector<ByteOffset> around;
        for (ByteOffset offset = book[k].offset - place_sweep;
             offset <= book[k].offset + place_sweep; ++offset)
            around.push_back(offset);
        const ByteOffset own = judge.likeliest_among(top_bits, around);
        if (own >= 0 && own != wide.offset) offsets.push_back(own);
    }
    // The best of those by the picture alone may lose to one that ends
    // where its indices do, once that counts: those are tried too, in a
    // file that lists no parts (where it does, its parts' starts are).
    const std::size_t ending = chunks.empty() ? std::min(book.size(), swept_candidates) : 0;
    for (std::size_t k = 0; k < ending; ++k) {
        for (ByteOffset offset = book[k].offset - place_sweep;
             offset <= book[k].offset + place_sweep; ++offset) {
            if (offset >= 0 && offset != wide.offset &&
                palette_ends_with_range(bytes, chunks, offset, judge.entries_used()))
                offsets.push_back(offset);
        }
    }
    // A palette's words tell where it starts only to a few entries when
    // other words that could be colours lie around it; many palettes start
    // with black.
    const ByteOffset size = static_cast<ByteOffset>(bytes.size());
    for (ByteOffset found : {choice.offset, wide.offset}) {
        if (found < 0) continue;
        for (ByteOffset offset = std::max<ByteOffset>(0, found - black_reach);
             offset <= std::min(size - 2, found + black_reach); ++offset) {
            if (std::abs(offset - found) > 2 &&
                word_at(bytes, static_cast<std::size_t>(offset)) == 0)
                offsets.push_back(offset);
        }
    }
    // And the best of the parts that the file's directory lists: a palette
    // is often a part of its own.
    // (Each part no longer than a palette on its own, the best of the others.)
    std::vector<ByteOffset> listed;
    for (const ListedChunk& chunk : chunks) {
        if (chunk.end - chunk.first <= palette_part_bytes)
            offsets.push_back(chunk.first);
        else
            listed.push_back(chunk.first);
    }
    const PaletteMatch part = judge.best_among(top_bits, listed);
    if (part.offset >= 0) offsets.push_back(part.offset);
    double best_value = -1e300;
    const int entries_used = judge.entries_used();
    for (ByteOffset offset : offsets) {
        if (!top_bits_clear(bytes, offset, entries_used)) continue;
        if (offset < picture.end() && offset + 2 * entries_used > picture.header) continue;
        const double plausibility =
            palette_plausibility(measure_palette(bytes, offset, entries_used));
        // Where the file lists its parts, a palette mostly is one.
        const bool part_start = std::binary_search(
            chunks.begin(), chunks.end(), ListedChunk{offset, offset, false},
            [](const ListedChunk& a, const ListedChunk& b) { return a.first < b.first; });
        const double unlisted = !chunks.empty() && !part_start ? unlisted_palette_cost : 0.0;
        const bool range_fits = palette_ends_with_range(bytes, chunks, offset, entries_used);
        // A palette of fewer colours than the picture uses, its 0 rest
        // standing for the picture's upper indices (all black alike), is
        // another picture's: it costs the share of the pixels past its
        // colours and the one entry after them (a black of its own).
        const double past_colours = judge.share_from(colour_entries(bytes, offset) + 1);
        // A table of shading ramps is what a picture looks natural through
        // for its indices alone, and seldom a picture's own colours.
        const double ramp = shade_ramp_cost * shade_step_share(bytes, offset, entries_used);
        auto value_of = [&](const PaletteMatch& match) {
            return match.value() - ramp + palette_weight * plausibility - unlisted +
                   range_fit_weight * (range_fits ? 1.0 : 0.0) - past_colours;
        };
        // (The picture through it is measured only as far as it could
        // still come above the best so far.)
        const std::optional<PaletteMatch> match = judge.fit_unless(
            offset, [&](const PaletteMatch& bound) { return value_of(bound) <= best_value; });
        if (!match) continue;
        const double value = value_of(*match);
        if (value > best_value) {
            best_value = value;
            if (offset != choice.offset) {
                choice.offset = offset;
                choice.plausibility = plausibility;
                choice.fit = fit_through_palette(sample_pixel_pairs(bytes, picture, full_pairs),
                                                 packed_palette_at(bytes, offset));
            }
        }
    }
}

// What the closer looks at a picture came to, by the rows and palette they
// started from.
struct CloserLooks {
    using Key = std::array<ByteOffset, 4>;  // header, width, height, palette offset
    struct Result {
        Candidate picture;
        PaletteChoice choice;
    };
    std::map<Key, Result> done;
};

// The indexed picture that a region of repeating bytes holds, if any.
// With `within`, its rows are sought inside that listed part only.
bool indexed_picture_of(FileBytes bytes, const PeriodicRegion& region,
                        const PeriodScanSettings& settings, PaletteBook& palettes,
                        const TopBitMap& top_bits, const std::vector<ListedChunk>& chunks,
                        CloserLooks& looks, Effort closer_look, Candidate& picture,
                        const ListedChunk* within = nullptr,
                        const std::vector<ListedChunk>* own_parts = nullptr) {
    // The parts the picture is fitted to: those the directory lists, or a
    // stretch that the bytes around it set apart.
    const std::vector<ListedChunk>& parts = own_parts != nullptr ? *own_parts : chunks;
    // (The rows' search reads no further than the end of the bytes it is
    // given, and takes no pixel before the floor.)
    const ByteOffset window_end = region.last + settings.window_pixels;
    const auto [low, high] = palettes.bounds_around(region.first, window_end, bytes.size());
    ByteOffset row_end =
        std::clamp<ByteOffset>(within == nullptr ? high : std::min(high, within->end), 0,
                               static_cast<ByteOffset>(bytes.size()));
    ByteOffset floor = within == nullptr ? low : std::max(low, within->first);
    int width =
        best_period_over(bytes, region.first, window_end + region.period_bytes, Likeness::index, 8);
    const ByteOffset reach = settings.window_stride_bytes + settings.window_pixels;
    auto same_byte = [&](ByteOffset a, ByteOffset b) {
        return bytes[static_cast<std::size_t>(a)] == bytes[static_cast<std::size_t>(b)];
    };
    // The stretch known to repeat stands for the picture while its palette
    // is chosen; its rows are found once the colours are known.
    const ByteOffset core_rows = (window_end + region.period_bytes - region.first) / width;
    picture = {PictureKind::indexed,
               -1,
               region.first,
               width,
               static_cast<int>(std::clamp<ByteOffset>(
                   core_rows, 1, (static_cast<ByteOffset>(bytes.size()) - region.first) / width)),
               0};
    if (picture.height_px < 2) return false;
    // Sound or noise repeats at some period too, and is no picture through
    // any palette: it is not looked at further.
    if (balance_plausibility(bytes, picture) <= sound_or_noise) return false;
    PaletteChoice choice =
        choose_palette(bytes, picture, palettes, region.windows > 1 ? Effort::full : Effort::brief,
                       settings.window_pixels + region.period_bytes);
    if (choice.offset < 0) return false;
    // No picture holds the palette it is drawn through: a likely one that
    // lies after the stretch's first half (in its rough end, or beyond it)
    // bounds the rows there.
    const ByteOffset stretch_end = window_end + region.period_bytes;
    const bool palette_after = choice.plausibility >= bounding_own_palette &&
                               choice.offset - region.first > stretch_end - choice.offset &&
                               choice.offset < row_end;
    if (palette_after) row_end = choice.offset;
    // And one of few colours in the stretch's first half, or before it,
    // bounds them from below: the picture starts no sooner than after the
    // entries it uses. (Its words run on into the picture's, whose bit 15 is
    // clear too: its colours end where the words begin to repeat.)
    const ByteOffset used_end = choice.offset + 2 * static_cast<ByteOffset>(choice.reach);
    const bool palette_before =
        choice.plausibility >= bounding_own_palette && choice.reach <= bounding_colours &&
        choice.offset - region.first <= stretch_end - choice.offset && used_end > floor;
    if (palette_before) {
        floor = used_end;
        choice.entries_used = std::max(choice.reach, entries_before_repeats(bytes, choice.offset));
    }
    const FileBytes row_bytes = bytes.first(static_cast<std::size_t>(row_end));

    // The width and the rows once more, now by colour: neighbouring indices
    // need not be like colours, and unlike indices may be.
    const PackedPalette palette = packed_palette_at(bytes, choice.offset);
    const PaletteDistances distances(palette_levels_at(bytes, choice.offset));
    auto distance_of = [&](ByteOffset a, ByteOffset b) {
        return distances(bytes[static_cast<std::size_t>(a)], bytes[static_cast<std::size_t>(b)]);
    };
    auto colour_alike = [&](ByteOffset a, ByteOffset b) { return distance_of(a, b) <= 6; };
    RowMeasure measure_rows(1, distance_of);
    const RowRules rules{
        colour_alike, same_byte,
        [&](ByteOffset at) { return bytes[static_cast<std::size_t>(at)] < choice.entries_used; },
        floor};
    RowSpan by_colour =
        find_row_span(row_bytes, PixelGrid{0, 1, width}, region.first, window_end, reach, rules);
    if (by_colour.height_px < smallest_height_px) return false;
    const ByteOffset grown_end = std::min<ByteOffset>(by_colour.end, bytes.size());
    // The width was measured where the rows were seen to repeat; a stretch
    // grown to more than twice that is measured again.
    const bool grown =
        grown_end - by_colour.header > (window_end + region.period_bytes - region.first);
    const int remeasured = grown ? width_over_stretch(bytes, by_colour.header, grown_end, width,
                                                      Likeness::index, measure_rows)
                                 : width;
    if (remeasured != width) {
        // The rows again at that width, around the middle of the stretch;
        // kept when they make the better picture.
        const ByteOffset middle = (by_colour.header + grown_end) / 2;
        const RowSpan other =
            find_row_span(row_bytes, PixelGrid{0, 1, remeasured}, middle - 2 * remeasured,
                          middle + 2 * remeasured, reach, rules);
        auto score_of = [&](const RowSpan& rows, int row_width) {
            const Candidate rough{
                PictureKind::indexed, choice.offset, rows.header, row_width, rows.height_px, 0};
            return picture_score(
                rough, fit_through_palette(sample_pixel_pairs(bytes, rough, quick_pairs), palette),
                choice.plausibility);
        };
        if (other.height_px >= smallest_height_px &&
            score_of(other, remeasured) > score_of(by_colour, width)) {
            width = remeasured;
            by_colour = other;
        }
    }
    // The width to the pixel over the whole picture, and its rows at that
    // width when it differs.
    const std::vector<WidthDistance> widths = widths_by_row_distance(
        by_colour.header, std::min<ByteOffset>(by_colour.end, bytes.size()), width, measure_rows);
    if (widths.front().width_px != width) {
        by_colour = find_row_span(row_bytes, PixelGrid{0, 1, widths.front().width_px}, region.first,
                                  window_end, reach, rules);
        if (by_colour.height_px < smallest_height_px) return false;
    }
    const ByteOffset length = by_colour.end - by_colour.header;
    picture.width_px = width_of_span(widths, length);
    picture.header = start_agreeing_with_end(bytes, by_colour.header, by_colour.end,
                                             picture.width_px, colour_alike);
    picture.height_px = length % picture.width_px == 0 ? static_cast<int>(length / picture.width_px)
                        : picture.header != by_colour.header
                            ? static_cast<int>((by_colour.end - picture.header) / picture.width_px)
                            : by_colour.height_px;
    // Rows that start a few bytes after that palette's entries start right
    // after its last colour: at the first word after which every byte up to
    // the rows could be a pixel (the rows' first pixels can be unlike those
    // below them, a bright corner).
    if (palette_before && picture.header > floor && picture.header - floor <= fine_reach_px) {
        auto pixels_from = [&](ByteOffset start) {
            for (ByteOffset at = start; at < picture.header; ++at) {
                if (bytes[static_cast<std::size_t>(at)] >= choice.reach) return false;
            }
            return true;
        };
        ByteOffset start = floor;
        while (start < picture.header && !pixels_from(start)) start += 2;
        const ByteOffset row = picture.width_px;
        const ByteOffset rows = (by_colour.end - start + row / 2) / row;
        if (start < picture.header && rows >= smallest_height_px) {
            picture.header = start;
            picture.height_px = static_cast<int>(rows);
        }
    }
    // Rows that run on up to that palette, or to less than a row before it
    // (a last row unlike what lies below it), end where it starts, to the
    // byte: the start is whole rows before it.
    if (palette_after && by_colour.end >= choice.offset - picture.width_px - fine_reach_px) {
        const ByteOffset row = picture.width_px;
        const ByteOffset rows = (choice.offset - by_colour.header + row / 2) / row;
        const ByteOffset start = choice.offset - rows * row;
        if (std::abs(start - by_colour.header) <= fine_reach_px && start >= floor &&
            rows >= smallest_height_px) {
            picture.header = start;
            picture.height_px = static_cast<int>(rows);
        }
    }
    // Where the directory lists the picture's start, that is where it
    // starts: width and height fields found near it are another part's.
    const bool listed_start =
        fit_to_listed_chunk(bytes, parts, widths, picture, colour_alike, measure_rows);
    choice.fit = fit_through_palette(sample_pixel_pairs(bytes, picture, full_pairs), palette);
    if (picture.width_px * picture.height_px < smallest_picture_px) return false;
    // The closer looks below are for pictures that look like pictures, and
    // made once for the same rows and palette found from several regions.
    // (And, when asked, for a picture that is a listed part exactly, whose
    // first palette may be far off.)
    // (A table read at its record size, or sound or noise read as a
    // picture, ranks after the pictures whatever its palette, and is
    // weighed so here already. A table of records read at another width is
    // not: a picture's first reading can hold some of one.)
    auto looks_likely = [&] {
        return picture_score(picture, choice.fit, choice.plausibility) *
                       shape_plausibility(picture) * balance_plausibility(bytes, picture) >=
                   worth_a_closer_look ||
               (closer_look == Effort::full && fills_listed_chunk(parts, picture));
    };
    bool likely = looks_likely();
    const CloserLooks::Key key{picture.header, picture.width_px, picture.height_px, choice.offset};
    if (const auto seen = looks.done.find(key); likely && seen != looks.done.end()) {
        picture = seen->second.picture;
        choice = seen->second.choice;
    } else {
        if (!listed_start && !snap_to_fields_ending_at(bytes, picture, by_colour.end)) {
            // (Fields inside the rows found are looked for in a likely
            // picture only: tables of small numbers hold many by chance.)
            if (likely) snap_to_fields_inside(bytes, picture, by_colour.end, colour_alike);
            snap_to_size_fields(bytes, picture);
            snap_to_first_seen_order(bytes, picture);
        }
        // Fields can make a picture of a reading grown into other data: it
        // is fitted and weighed again as it now stands.
        if (picture.header != key[0] || picture.width_px != key[1] || picture.height_px != key[2]) {
            choice.fit =
                fit_through_palette(sample_pixel_pairs(bytes, picture, full_pairs), palette);
            likely = likely || looks_likely();
        }
        if (likely) {
            const ByteOffset first_palette = choice.offset;
            choose_last_palette(bytes, top_bits, palettes, chunks, picture, choice);
            // The pixels before the header were told through the first
            // palette: through the one chosen last, a listed part's start
            // may prove to be the picture's after all. And the width of a
            // picture that starts with a listed part is told again through
            // it: through another picture's colours, the rows can line up
            // at a wrong width that divides the part.
            if (choice.offset != first_palette &&
                starts_with_listed_chunk(bytes, parts, widths, choice.offset, picture)) {
                choice.fit = fit_through_palette(sample_pixel_pairs(bytes, picture, full_pairs),
                                                 packed_palette_at(bytes, choice.offset));
            }
            looks.done.emplace(key, CloserLooks::Result{picture, choice});
        }
    }
    picture.palette_offset = choice.offset;
    picture.palette_plausibility = choice.plausibility;
    picture.score = picture_score(picture, choice.fit, choice.plausibility);
    return true;
}

// The direct-colour picture that a region of repeating bytes holds, if its
// high bytes all have bit 15 clear.
// With `within`, its rows are sought inside that listed part only.
bool direct_picture_of(FileBytes bytes, const PeriodicRegion& region,
                       const PeriodScanSettings& settings, const std::vector<ListedChunk>& chunks,
                       Candidate& picture, const ListedChunk* within = nullptr) {
    const FileBytes row_bytes = within == nullptr
                                    ? bytes
                                    : bytes.first(static_cast<std::size_t>(std::clamp<ByteOffset>(
                                          within->end, 0, static_cast<ByteOffset>(bytes.size()))));
    const ByteOffset floor = within == nullptr ? 0 : within->first;
    if (region.period_bytes % 2 != 0 || region.period_bytes < 2 * smallest_width_px) return false;
    const ByteOffset window_end = region.last + settings.window_pixels;
    // The region's first window may reach back into other data, so a few
    // set top bits at the high bytes' parity are allowed. When more of the
    // stretch is other data than that, its last window alone, which the
    // rows were seen to repeat in, tells the parity, and the stretch is
    // taken to begin there (the rows are grown upwards from it anyway).
    const ByteOffset end = std::min<ByteOffset>(window_end + region.period_bytes, bytes.size());
    auto parity_from = [&](ByteOffset from) {
        // (Two bytes a step, in a loop the compiler widens.)
        long set[2] = {0, 0};
        long near = 0;
        long far = 0;
        ByteOffset pair = from;
        for (; pair + 1 < end; pair += 2) {
            near += bytes[static_cast<std::size_t>(pair)] >> 7;
            far += bytes[static_cast<std::size_t>(pair + 1)] >> 7;
        }
        if (pair < end) near += bytes[static_cast<std::size_t>(pair)] >> 7;
        set[from & 1] = near;
        set[1 - (from & 1)] = far;
        const long half = std::max<ByteOffset>(1, (end - from) / 2);
        int found = -1;
        for (int side : {0, 1}) {
            if (set[side] * 50 <= half && set[1 - side] * 10 >= half) found = side;
        }
        return found;
    };
    ByteOffset start = region.first;
    int parity = parity_from(start);
    if (parity < 0 && region.last > region.first) {
        start = region.last;
        parity = parity_from(start);
    }
    if (parity < 0) return false;

    const ByteOffset base = parity;
    int width = region.period_bytes / 2;
    // The width to the pixel, by colour, around the period the bytes gave.
    const ByteOffset words_end =
        std::min<ByteOffset>(window_end + region.period_bytes, bytes.size());
    auto distance_of = [&](ByteOffset a, ByteOffset b) {
        return packed_distance(packed_of_word(word_at(bytes, static_cast<std::size_t>(a))),
                               packed_of_word(word_at(bytes, static_cast<std::size_t>(b))));
    };
    RowMeasure measure_rows(2, distance_of);
    const ByteOffset words_first = start + ((start - base) & 1);
    std::vector<WidthDistance> widths =
        widths_by_row_distance(words_first, words_end, width, measure_rows);
    // The bytes' period may be a fraction of the row's, or rows apart; the
    // colours' own period over the stretch is tried too.
    const int measured = best_period_over(bytes, words_first, words_end, Likeness::colour, 4);
    if (measured >= smallest_width_px && std::abs(measured - width) > 4) {
        std::vector<WidthDistance> around =
            widths_by_row_distance(words_first, words_end, measured, measure_rows);
        if (around.front().distance < widths.front().distance) widths = std::move(around);
    }
    width = widths.front().width_px;
    const PixelGrid grid{base, 2, width};
    const ByteOffset reach = settings.window_stride_bytes + settings.window_pixels;
    auto word_of = [&](ByteOffset at) { return word_at(bytes, static_cast<std::size_t>(at)); };
    // Colour words hold their colours themselves, so alike is as good as the
    // same here: there is no palette to make unrelated bytes look flat.
    auto alike = [&](ByteOffset a, ByteOffset b) {
        return word_distance(word_of(a), word_of(b)) <= 6;
    };
    const RowRules rules{alike, alike,
                         [&](ByteOffset at) { return bytes[static_cast<std::size_t>(at)] < 0x80; },
                         floor};
    // The picture those rows make, scored; false when too small for one.
    auto picture_of_rows = [&](RowSpan rows, const std::vector<WidthDistance>& row_widths,
                               Candidate& made) {
        const ByteOffset words = (rows.end - rows.header) / 2;
        const int span_width = width_of_span(row_widths, words);
        if (words % span_width == 0) rows.height_px = static_cast<int>(words / span_width);
        made = {PictureKind::direct, -1, rows.header, span_width, rows.height_px, 0};
        if (made.height_px < smallest_height_px ||
            made.width_px * made.height_px < smallest_picture_px) {
            return false;
        }
        const bool listed_start =
            fit_to_listed_chunk(bytes, chunks, row_widths, made, alike, measure_rows);
        if (!listed_start && !snap_to_fields_ending_at(bytes, made, rows.end))
            snap_to_size_fields(bytes, made);
        const Fit fit = fit_direct(sample_pixel_pairs(bytes, made, full_pairs));
        // Colour words carry their own colours: as plausible as a good palette.
        made.score = picture_score(made, fit, 0.8);
        return true;
    };
    const RowSpan rows = find_row_span(row_bytes, grid, start, window_end, reach, rules);
    bool made = picture_of_rows(rows, widths, picture);
    const ByteOffset grown_end = std::min<ByteOffset>(rows.end, bytes.size());
    const bool grown = grown_end - rows.header > (words_end - start);
    const int remeasured = grown ? width_over_stretch(bytes, rows.header, grown_end, width,
                                                      Likeness::colour, measure_rows)
                                 : width;
    if (remeasured != width) {
        // The rows at that width, around the middle of the stretch; kept
        // when they make the better picture.
        const ByteOffset middle = rows.header + (grown_end - rows.header) / 4 * 2;
        const RowSpan wider =
            find_row_span(row_bytes, PixelGrid{base, 2, remeasured}, middle - 4 * remeasured,
                          middle + 4 * remeasured, reach, rules);
        const std::vector<WidthDistance> wider_widths = widths_by_row_distance(
            wider.header, std::min<ByteOffset>(wider.end, bytes.size()), remeasured, measure_rows);
        Candidate other;
        if (picture_of_rows(wider, wider_widths, other) && (!made || other.score > picture.score)) {
            picture = other;
            made = true;
        }
    }
    return made;
}

// A region as if `windows` of the period scan's windows had agreed on
// `period_bytes` all over [first, end): a part looked at on its own.
PeriodicRegion region_over(ByteOffset first, ByteOffset end, int period_bytes, int windows,
                           const PeriodScanSettings& settings) {
    PeriodicRegion region;
    region.first = first;
    region.last = std::max<ByteOffset>(first, end - settings.window_pixels - period_bytes);
    region.period_bytes = period_bytes;
    region.windows = windows;
    return region;
}

// The candidates found, by where their bytes lie: those that hold a given
// byte, asked for again and again, without a look at every candidate.
class CandidatePlaces {
  public:
    // The candidate at `index` among those found.
    void add(const Candidate& candidate, std::size_t index) {
        if (candidate.end() <= candidate.header) return;
        for (ByteOffset bucket = candidate.header / bucket_bytes;
             bucket <= (candidate.end() - 1) / bucket_bytes; ++bucket)
            buckets_[bucket].push_back(index);
    }
    // The indices of the candidates that may hold the byte at `offset`
    // (and of others near it).
    const std::vector<std::size_t>& near(ByteOffset offset) const {
        const auto found = buckets_.find(offset / bucket_bytes);
        return found != buckets_.end() ? found->second : none_;
    }

  private:
    static constexpr ByteOffset bucket_bytes = 1 << 16;
    std::unordered_map<ByteOffset, std::vector<std::size_t>> buckets_;
    std::vector<std::size_t> none_;
};

}  // namespace

std::vector<Candidate> find_pictures(FileBytes bytes, const ScanProgress& report) {
    PassProgress progress(report, bytes.size());
    // Each pass shows as its rough share of the time the whole scan takes.
    progress.begin_pass(0.15);
    const TopBitMap top_bits(bytes);
    PaletteBook palettes(
        bytes, top_bits,
        find_palette_candidates(bytes, top_bits, palette_candidate_limit, progress));
    CloserLooks looks;
    const std::vector<ListedChunk> chunks = find_listed_chunks(bytes);

    progress.begin_pass(0.15);
    const PeriodScanSettings settings;
    const std::vector<PeriodicRegion> regions =
        find_byte_periodic_regions(bytes, settings, progress);
    progress.begin_pass(0.70);

    std::vector<Candidate> found;
    // A stretch already looked at, and the row length in bytes found there.
    struct Looked {
        ByteOffset first;
        ByteOffset end;
        int row_bytes;
        bool picture;        // a picture found there, not only a region looked at
        bool words = false;  // looked at as colour words
    };
    // Whether a period is that row length seen again: the same give or take
    // a slant, or rows two or three apart.
    auto same_rows = [](int period, int row_bytes) {
        for (int rows = 1; rows <= 3; ++rows) {
            if (std::abs(period - rows * row_bytes) <= 4 * rows) return true;
        }
        return false;
    };
    std::vector<Looked> looked_at;
    std::size_t done = 0;
    for (const PeriodicRegion& region : regions) {
        progress.report(done++, regions.size());
        // A region inside a picture already found is that picture seen at
        // another period (rows two apart, or a slant).
        const ByteOffset core_end = region.last + settings.window_pixels;
        const bool known = std::any_of(looked_at.begin(), looked_at.end(), [&](const Looked& span) {
            if (region.first < span.first || core_end > span.end) return false;
            return span.picture || same_rows(region.period_bytes, span.row_bytes);
        });
        if (known) {
            // Colour words read as indexed pixels are a picture too, twice
            // as wide, grown over other data there; where the region holds
            // colour words, they are measured as such once.
            const bool words_known =
                std::any_of(looked_at.begin(), looked_at.end(), [&](const Looked& span) {
                    return region.first >= span.first && core_end <= span.end && span.words;
                });
            Candidate picture;
            if (!words_known && direct_picture_of(bytes, region, settings, chunks, picture)) {
                found.push_back(picture);
                looked_at.push_back({picture.header, picture.end(),
                                     picture.width_px * picture.bytes_per_pixel(),
                                     picture.score >= 0.25, true});
            }
            continue;
        }
        const std::size_t found_before = found.size();
        Candidate picture;
        if (region.period_bytes <= largest_width_px &&
            indexed_picture_of(bytes, region, settings, palettes, top_bits, chunks, looks,
                               Effort::brief, picture)) {
            found.push_back(picture);
        }
        if (direct_picture_of(bytes, region, settings, chunks, picture)) found.push_back(picture);
        // What this region came to (or, when nothing, its own stretch) need
        // not be looked at again from a region inside it.
        looked_at.push_back({region.first, core_end, region.period_bytes, false, true});
        for (std::size_t k = found_before; k < found.size(); ++k) {
            // Only a likely picture hides other readings of its bytes: an
            // unlikely one may be other data grown into a picture.
            if (found[k].score < 0.25) continue;
            looked_at.push_back({found[k].header, found[k].end(),
                                 found[k].width_px * found[k].bytes_per_pixel(),
                                 found[k].score >= 0.25, found[k].kind == PictureKind::direct});
        }
        // Regions come in file order: spans far behind can no longer hold one.
        std::erase_if(looked_at, [&](const Looked& span) { return span.end < region.first; });
    }
    // Each listed part is looked at on its own too, unless a picture found
    // starts with it at the row length its bytes repeat at: a picture beside
    // other data of its own row length can be read as one with it, and a
    // small one can fall between the sample windows.
    for (const ListedChunk& part : chunks) {
        const ByteOffset length = part.end - part.first;
        if (length < smallest_picture_px || length > largest_listed_picture) continue;
        // (Only the picture in the part, give or take a row: one grown into
        // another part is that part's to tell.)
        auto in_part = [&](const Candidate& picture) {
            const ByteOffset row =
                static_cast<ByteOffset>(picture.width_px) * picture.bytes_per_pixel();
            return picture.header >= part.first - row && picture.end() <= part.end + row;
        };
        auto region_of = [&](int period_bytes) {
            return region_over(part.first, part.end, period_bytes, 2, settings);
        };
        Candidate picture;
        const int period = best_period_over(bytes, part.first, part.end, Likeness::index, 8);
        const bool filled = std::any_of(found.begin(), found.end(), [&](const Candidate& c) {
            return c.header == part.first && c.width_px == period && c.score >= 0.25;
        });
        if (!filled && period >= smallest_width_px && period <= largest_width_px &&
            indexed_picture_of(bytes, region_of(period), settings, palettes, top_bits, chunks,
                               looks, Effort::full, picture, &part) &&
            in_part(picture)) {
            found.push_back(picture);
        }
        // And as colour words, at the period of their colours, unless a
        // direct-colour picture found starts with it at that width (or its
        // bytes at neither parity are all high bytes of colour words).
        if (high_byte_parity(bytes, part.first, part.end) < 0) continue;
        const int words = best_period_over(bytes, part.first, part.end, Likeness::colour, 8);
        const bool words_found = std::any_of(found.begin(), found.end(), [&](const Candidate& c) {
            return c.kind == PictureKind::direct && c.header == part.first && c.width_px == words &&
                   c.score >= 0.25;
        });
        if (!words_found && words >= smallest_width_px && words <= largest_width_px &&
            direct_picture_of(bytes, region_of(2 * words), settings, chunks, picture, &part) &&
            in_part(picture)) {
            found.push_back(picture);
        }
    }
    // A table read as a picture is listed, after the pictures.
    // And so are sound or noise, and text, read as one.
    // And, weighed less, a reading that runs on across the parts that the
    // directory lists.
    auto weight_of = [&](const Candidate& candidate) {
        const double listed = runs_across_listed_parts(chunks, candidate.header, candidate.end())
                                  ? across_parts
                                  : 1.0;
        return listed * shape_plausibility(candidate) * balance_plausibility(bytes, candidate) *
               record_plausibility(bytes, candidate) * text_plausibility(bytes, candidate) *
               words_plausibility(bytes, candidate);
    };
    // And each stretch that the bytes around it set apart, where no likely
    // picture was found: a picture whose rows the bytes alone do not show
    // (alike along its rows, or noise through a few colours) can lie there
    // whole.
    // (The longest first: a run of small bytes inside a picture between
    // padding, a sky above the ground, is a part of it.)
    std::vector<ListedChunk> stretches =
        set_apart_stretches(bytes, set_apart_shortest, set_apart_longest);
    std::stable_sort(stretches.begin(), stretches.end(),
                     [](const ListedChunk& a, const ListedChunk& b) {
                         return a.end - a.first > b.end - b.first;
                     });
    // (The readings weighed as they will be: text or a table read as a
    // picture holds no stretch. Each weighed once, here or below.)
    std::vector<double> weights;
    auto weight_at = [&](std::size_t k) {
        while (weights.size() <= k) weights.push_back(weight_of(found[weights.size()]));
        return weights[k];
    };
    CandidatePlaces places;
    for (std::size_t k = 0; k < found.size(); ++k) places.add(found[k], k);
    // (A file of many small padded parts that are no pictures the scan
    // sees, sprites or records, is given a few looks a MiB, the longest
    // stretches first.)
    std::size_t looks_left = set_apart_looks + set_apart_looks_per_mib * (bytes.size() >> 20);
    for (const ListedChunk& stretch : stretches) {
        if (looks_left == 0) break;
        // (A likely picture that holds most of the stretch is its picture,
        // or the stretch a part of it, a sky of few colours or rows beside
        // black ones; and so is any reading of the stretch whole. The
        // stretch read with the padding around it as rows is not, nor an
        // unlikely reading of only some of it or of more.)
        const ByteOffset stretch_length = stretch.end - stretch.first;
        ByteOffset padded_first = stretch.first;
        while (padded_first > 0 && bytes[static_cast<std::size_t>(padded_first - 1)] == 0)
            --padded_first;
        ByteOffset padded_end = stretch.end;
        while (padded_end < static_cast<ByteOffset>(bytes.size()) &&
               bytes[static_cast<std::size_t>(padded_end)] == 0)
            ++padded_end;
        // (One that holds more than half of it holds its middle byte.)
        const std::vector<std::size_t>& near = places.near(stretch.first + stretch_length / 2);
        const bool explained = std::any_of(near.begin(), near.end(), [&](std::size_t k) {
            const Candidate& c = found[k];
            const ByteOffset shared =
                std::min(c.end(), stretch.end) - std::max(c.header, stretch.first);
            if (2 * shared <= stretch_length) return false;
            const bool with_padding = (c.header < stretch.first || c.end() > stretch.end) &&
                                      c.header >= padded_first && c.end() <= padded_end;
            const bool whole = std::abs(c.header - stretch.first) <= set_apart_rough_bytes &&
                               std::abs(c.end() - stretch.end) <= set_apart_rough_bytes;
            return !with_padding && (whole || c.score * weight_at(k) >= 0.25);
        });
        // (Where the directory lists parts that start inside the stretch,
        // the parts tell better what lies there: they are looked at above.)
        // (The parts are in file order.)
        const auto next_part = std::upper_bound(
            chunks.begin(), chunks.end(), stretch.first + set_apart_rough_bytes,
            [](ByteOffset offset, const ListedChunk& part) { return offset < part.first; });
        const bool listed_inside =
            next_part != chunks.end() && next_part->first < stretch.end - set_apart_rough_bytes;
        // (Noise of a few values, a table of small numbers, is alike its
        // next byte only by chance: no picture's pixels are.)
        if (explained || listed_inside ||
            alike_beyond_chance(bytes, stretch.first, stretch.end) < set_apart_alike)
            continue;
        --looks_left;
        const int period = best_period_over(bytes, stretch.first, stretch.end, Likeness::index, 8);
        if (period < smallest_width_px || period > largest_width_px) continue;
        // (Its palette first sought as for a region few windows agreed on:
        // most such stretches are other data.)
        const PeriodicRegion region = region_over(stretch.first, stretch.end, period, 1, settings);
        const std::vector<ListedChunk> own{stretch};
        Candidate picture;
        if (!indexed_picture_of(bytes, region, settings, palettes, top_bits, chunks, looks,
                                Effort::full, picture, &stretch, &own))
            continue;
        // Only the stretch whole, at a width whose rows line up better than
        // a pixel beside them, is a picture that the bytes set apart: other
        // data between padding is read as some picture too.
        if (picture.header < stretch.first || picture.end() > stretch.end ||
            stretch.end - picture.end() + picture.header - stretch.first > set_apart_rough_bytes)
            continue;
        const PaletteDistances distances(palette_levels_at(bytes, picture.palette_offset));
        auto distance_of = [&](ByteOffset a, ByteOffset b) {
            return distances(bytes[static_cast<std::size_t>(a)],
                             bytes[static_cast<std::size_t>(b)]);
        };
        RowMeasure measure_rows(1, distance_of);
        if (measure_rows.row_dip(picture.header, picture.end(), picture.width_px) < set_apart_dip) {
            found.push_back(picture);
            places.add(found.back(), found.size() - 1);
        }
    }
    progress.report(1, 1);
    // Colour words read as indexed pixels look like a picture twice as wide:
    // each such reading is measured as the colour words it may be too, where
    // no direct-colour picture of about that width was found in those bytes.
    const std::size_t indexed_found = found.size();
    for (std::size_t k = 0; k < indexed_found; ++k) {
        Candidate words;
        if (found[k].kind != PictureKind::indexed || !direct_reading_of(bytes, found[k], words))
            continue;
        words.score =
            picture_score(words, fit_direct(sample_pixel_pairs(bytes, words, full_pairs)), 0.8);
        const bool known =
            std::any_of(found.begin(), found.begin() + static_cast<std::ptrdiff_t>(indexed_found),
                        [&](const Candidate& other) {
                            const ByteOffset shared = std::min(other.end(), words.end()) -
                                                      std::max(other.header, words.header);
                            return other.kind == PictureKind::direct &&
                                   std::abs(other.width_px - words.width_px) <= 4 &&
                                   shared * 2 > words.byte_count();
                        });
        if (!known) found.push_back(words);
    }

    for (std::size_t k = 0; k < found.size(); ++k) found[k].score *= weight_at(k);
    auto rank = [&] {
        std::stable_sort(found.begin(), found.end(),
                         [](const Candidate& a, const Candidate& b) { return a.score > b.score; });
    };
    rank();
    std::size_t indexed_seen = 0;
    for (Candidate& candidate : found) {
        if (candidate.kind != PictureKind::indexed) continue;
        if (++indexed_seen > rescored) break;
        const Fit fit = fit_through_palette(sample_pixel_pairs(bytes, candidate, last_pairs),
                                            packed_palette_at(bytes, candidate.palette_offset));
        candidate.score =
            picture_score(candidate, fit, candidate.palette_plausibility) * weight_of(candidate);
    }
    rank();
    return one_line_a_picture(bytes, found, smallest_height_px, smallest_picture_px);
}
