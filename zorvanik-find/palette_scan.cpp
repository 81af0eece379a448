#include "zorvanik-find/palette_scan.h"

#include <algorithm>
#include <array>
#include <queue>

#include "zorvanik-find/colour_space.h"

namespace {

constexpr int full_palette = 256;
constexpr int shortest_palette = 16;
constexpr int smooth_step = 6;
constexpr int neighbourhood_words = 4;

bool is_printable(std::uint8_t byte) { return byte >= 0x20 && byte < 0x7F; }

bool is_dark(std::uint16_t word) {
    const Levels levels = levels_of_word(word);
    return levels.red <= 2 && levels.green <= 2 && levels.blue <= 2;
}

// The traits of one word, as counts to add into a sliding window.
struct WordTraits {
    int top_bit = 0;
    int green_bit = 0;
    int text_like = 0;
    int dark = 0;
    int zero = 0;
};

WordTraits traits_of(std::uint16_t word) {
    return {word >> 15, word >> 7 & 1,
            is_printable(static_cast<std::uint8_t>(word >> 8)) &&
                is_printable(static_cast<std::uint8_t>(word)),
            is_dark(word), word == 0};
}

// A word's traits green_bit, text_like, dark and zero as four 16-bit
// lanes of one number: a window's sums of them move on by one addition and
// one subtraction a word (none of them goes above 256).
std::uint64_t trait_lanes(std::uint16_t word) {
    const WordTraits traits = traits_of(word);
    return static_cast<std::uint64_t>(traits.green_bit) |
           static_cast<std::uint64_t>(traits.text_like) << 16 |
           static_cast<std::uint64_t>(traits.dark) << 32 |
           static_cast<std::uint64_t>(traits.zero) << 48;
}

int lane(std::uint64_t lanes, int which) {
    return static_cast<int>(lanes >> (16 * which) & 0xFFFF);
}

// Scores at or below this are neither offered nor beat one above it.
constexpr double least_offered = 0.02;

// Whether palette_plausibility of a whole palette (no top bit set) could
// come above least_offered: it is at most the product of its first three
// factors, worked out here in integers with a margin, well under the cost
// of the score itself.
bool could_be_offered(const PaletteTraits& traits) {
    // distinct / 256 squared, times min(1, green / 38.4) as green_share / 384,
    // times clamp((230.4 - text) / 128) as text_share / 1280.
    const auto distinct = static_cast<std::int64_t>(traits.distinct);
    const std::int64_t green_share = std::min(10 * traits.green_bit, 384);
    const std::int64_t text_share = std::clamp(2304 - 10 * traits.text_like, 0, 1280);
    // Below 0.019 of 65536 * 384 * 1280, with room for the rounding of the score.
    return distinct * distinct * green_share * text_share * 1000 >=
           std::int64_t{19} * 65536 * 384 * 1280;
}

struct Scored {
    double score;
    ByteOffset offset;
    int entries;
    bool operator>(const Scored& other) const { return score > other.score; }
};

// Every palette start in the run of clear words [run_start, run_end) of one
// parity: the 256 words from the start, measured as they slide along, and
// the starts that score highest within 8 bytes offered.
template <typename Word, typename Offer>
void scan_run(int parity, ByteOffset run_start, ByteOffset run_end,
              std::vector<std::uint16_t>& counts, std::array<PaletteWindow, 2>& short_windows,
              Word&& word, Offer&& offer) {
    // The sums of trait_lanes, of smooth steps and of different words over
    // the window.
    std::uint64_t sums = 0;
    int smooth = 0;
    int distinct = 0;
    constexpr int ring_size = 2 * neighbourhood_words + 1;
    std::array<Scored, ring_size> ring{};
    // The words in the window with their traits, and whether each is a
    // smooth step from the one before, kept to be taken off as they leave.
    struct InWindow {
        std::uint64_t lanes;
        std::uint16_t word;
        bool smooth_from_previous;
    };
    std::array<InWindow, full_palette> in_window{};
    auto slot = [](ByteOffset index) { return static_cast<std::size_t>(index % full_palette); };
    // `end` is one past the newest word; the window starts at end - 256.
    for (ByteOffset end = run_start + 1; end <= run_end + neighbourhood_words; ++end) {
        if (end <= run_end) {
            const ByteOffset newest = end - 1;
            if (newest - run_start >= full_palette) {
                const ByteOffset oldest = newest - full_palette;
                const InWindow& leaving = in_window[slot(oldest)];
                sums -= leaving.lanes;
                // (Whether the oldest is a smooth step to the next.)
                if (in_window[slot(oldest + 1)].smooth_from_previous) --smooth;
                if (--counts[leaving.word] == 0) --distinct;
            }
            const std::uint16_t w = word(newest);
            InWindow& entering = in_window[slot(newest)];
            entering.word = w;
            entering.lanes = trait_lanes(w);
            entering.smooth_from_previous =
                newest > run_start && word_distance(word(newest - 1), w) <= smooth_step;
            sums += entering.lanes;
            if (entering.smooth_from_previous) ++smooth;
            if (counts[w]++ == 0) ++distinct;
        }
        const ByteOffset start = end - full_palette;
        const bool complete = start >= run_start && end <= run_end;
        Scored scored{0, parity + 2 * start, full_palette};
        if (complete) {
            const PaletteTraits traits{full_palette,  0,      distinct,     lane(sums, 0),
                                       lane(sums, 1), smooth, lane(sums, 2)};
            const int zero = lane(sums, 3);
            // (A window that scores too low to be offered need not be
            // scored to the last digit: 0 does as well.)
            scored.score = could_be_offered(traits) ? palette_plausibility(traits) : 0;
            // A palette that fills only its first 16 or 64 entries: the rest are 0.
            if (zero >= 128 && word(start) != word(start + 1)) {
                for (int entries : {16, 64}) {
                    // (Measured as they slide along too: the starts that
                    // come here mostly follow one another.)
                    const PaletteTraits part =
                        short_windows[entries == 16 ? 0 : 1].measure(scored.offset, entries);
                    int leading_zero = 0;
                    for (int entry = 0; entry < entries; ++entry)
                        leading_zero += word(start + entry) == 0;
                    const int rest_zero = zero - leading_zero;
                    if (rest_zero * 10 < (full_palette - entries) * 9) continue;
                    const double score = palette_plausibility(part);
                    if (score > scored.score) scored = {score, scored.offset, entries};
                }
            }
        }
        ring[static_cast<std::size_t>(end % ring_size)] = complete ? scored : Scored{0, 0, 0};
        // The start `neighbourhood` words back now has all its neighbours.
        const Scored& middle =
            ring[static_cast<std::size_t>((end + ring_size - neighbourhood_words) % ring_size)];
        if (middle.score <= least_offered) continue;
        bool highest = true;
        for (const Scored& other : ring) {
            if (other.score > middle.score ||
                (other.score == middle.score && other.offset < middle.offset)) {
                highest = false;
                break;
            }
        }
        if (highest) offer(middle);
    }
    // Leave the counts at 0 for the next run.
    for (ByteOffset index = std::max(run_start, run_end - full_palette); index < run_end; ++index)
        --counts[word(index)];
}

}  // namespace

PaletteTraits measure_palette(FileBytes bytes, ByteOffset offset, int entries) {
    PaletteTraits traits;
    traits.entries = entries;
    // Distinct words counted with a table of when each was last seen, so
    // that measuring costs only the entries themselves.
    thread_local std::vector<std::uint32_t> seen_in(65536, 0);
    thread_local std::uint32_t measuring = 0;
    if (++measuring == 0) {
        std::fill(seen_in.begin(), seen_in.end(), 0);
        measuring = 1;
    }
    std::uint16_t previous = 0;
    for (int entry = 0; entry < entries; ++entry) {
        const auto at = static_cast<std::size_t>(offset) + 2 * static_cast<std::size_t>(entry);
        const std::uint16_t word = at + 1 < bytes.size() ? word_at(bytes, at) : 0;
        const WordTraits t = traits_of(word);
        traits.top_bit_set += t.top_bit;
        traits.green_bit += t.green_bit;
        traits.text_like += t.text_like;
        traits.dark += t.dark;
        if (entry > 0 && word_distance(previous, word) <= smooth_step) ++traits.smooth_steps;
        if (seen_in[word] != measuring) {
            seen_in[word] = measuring;
            ++traits.distinct;
        }
        previous = word;
    }
    return traits;
}

PaletteWindow::PaletteWindow(FileBytes bytes) : bytes_(bytes), counts_(65536, 0) {}

std::uint16_t PaletteWindow::word(ByteOffset offset, int entry) const {
    const auto at = static_cast<std::size_t>(offset) + 2 * static_cast<std::size_t>(entry);
    return at + 1 < bytes_.size() ? word_at(bytes_, at) : 0;
}

void PaletteWindow::move_on_one_word() {
    const int entries = traits_.entries;
    const std::uint16_t oldest = word(offset_, 0);
    const std::uint16_t newest = word(offset_, entries);
    const WordTraits leaving = traits_of(oldest);
    const WordTraits entering = traits_of(newest);
    traits_.top_bit_set += entering.top_bit - leaving.top_bit;
    traits_.green_bit += entering.green_bit - leaving.green_bit;
    traits_.text_like += entering.text_like - leaving.text_like;
    traits_.dark += entering.dark - leaving.dark;
    if (entries > 1) {
        traits_.smooth_steps -= word_distance(oldest, word(offset_, 1)) <= smooth_step;
        traits_.smooth_steps += word_distance(word(offset_, entries - 1), newest) <= smooth_step;
    }
    if (--counts_[oldest] == 0) --traits_.distinct;
    if (counts_[newest]++ == 0) ++traits_.distinct;
    offset_ += 2;
}

PaletteTraits PaletteWindow::measure(ByteOffset offset, int entries) {
    const ByteOffset words_on = (offset - offset_) / 2;
    if (offset_ >= 0 && entries == traits_.entries && offset > offset_ &&
        (offset - offset_) % 2 == 0 && words_on < entries) {
        for (ByteOffset k = 0; k < words_on; ++k) move_on_one_word();
        return traits_;
    }
    if (offset_ >= 0) {
        for (int entry = 0; entry < traits_.entries; ++entry) counts_[word(offset_, entry)] = 0;
    }
    offset_ = offset;
    traits_ = measure_palette(bytes_, offset, entries);
    for (int entry = 0; entry < entries; ++entry) ++counts_[word(offset, entry)];
    return traits_;
}

bool top_bits_clear(FileBytes bytes, ByteOffset offset, int entries) {
    const ByteOffset end = offset + 2 * static_cast<ByteOffset>(entries);
    if (offset < 0 || end > static_cast<ByteOffset>(bytes.size())) return false;
    for (ByteOffset at = offset; at < end; at += 2) {
        if (bytes[static_cast<std::size_t>(at)] >= 0x80) return false;
    }
    return true;
}

double palette_plausibility(const PaletteTraits& traits) {
    if (traits.top_bit_set != 0 || traits.entries < 2) return 0;
    const double entries = traits.entries;
    const double distinct = traits.distinct / entries;
    // Every other factor is at most 1.
    if (distinct * distinct < 0.02) return distinct * distinct * 0.5;
    // Text has no low byte from 0x80 on; a palette's green bit 2 is set in
    // about half its entries.
    const double green = std::min(1.0, traits.green_bit / entries / 0.15);
    const double text = std::clamp((0.9 - traits.text_like / entries) / 0.5, 0.0, 1.0);
    const double smooth = traits.smooth_steps / (entries - 1);
    const double black = traits.dark > 0 ? 1.0 : 0.0;
    const double partial = traits.entries >= full_palette ? 1.0 : traits.entries >= 64 ? 0.9 : 0.8;
    return distinct * distinct * green * text * (0.6 + 0.4 * smooth) * (0.8 + 0.2 * black) *
           partial;
}

std::vector<PaletteCandidate> find_palette_candidates(FileBytes bytes, int limit,
                                                      const PassProgress& progress) {
    return find_palette_candidates(bytes, TopBitMap(bytes), limit, progress);
}

std::vector<PaletteCandidate> find_palette_candidates(FileBytes bytes, const TopBitMap& top_bits,
                                                      int limit, const PassProgress& progress) {
    std::priority_queue<Scored, std::vector<Scored>, std::greater<Scored>> best;
    auto offer = [&](const Scored& scored) {
        if (static_cast<int>(best.size()) < limit) {
            best.push(scored);
        } else if (scored.score > best.top().score) {
            best.pop();
            best.push(scored);
        }
    };

    const ByteOffset size = static_cast<ByteOffset>(bytes.size());
    std::vector<std::uint16_t> counts(65536, 0);
    std::array<PaletteWindow, 2> short_windows{PaletteWindow(bytes), PaletteWindow(bytes)};
    for (int parity = 0; parity < 2; ++parity) {
        const ByteOffset words = (size - parity) / 2;
        auto word = [&](ByteOffset index) {
            return word_at(bytes, static_cast<std::size_t>(parity + 2 * index));
        };
        ByteOffset next_report = 0;
        // Only runs of at least 256 words with bit 15 clear can hold a
        // palette; most data has a top bit set every few words and is
        // passed over at once.
        for (ByteOffset run_start = 0; run_start < words;) {
            if (run_start >= next_report) {
                progress.report(static_cast<std::uint64_t>(parity * words + run_start),
                                static_cast<std::uint64_t>(2 * words));
                next_report = run_start + (ByteOffset{1} << 18);
            }
            // (Sixty-four words a step in the map of top bits.)
            const ByteOffset first_clear = top_bits.next(parity, run_start, words, false);
            if (first_clear != run_start) {
                run_start = first_clear;
                continue;
            }
            const ByteOffset run_end = top_bits.next(parity, run_start, words, true);
            if (run_end - run_start >= full_palette) {
                scan_run(parity, run_start, run_end, counts, short_windows, word, offer);
            } else if (run_end - run_start >= shortest_palette) {
                // A palette of fewer colours whose words stop where other
                // data begins: it starts where the run starts.
                const ByteOffset offset = parity + 2 * run_start;
                const int entries = static_cast<int>(run_end - run_start);
                const double score = palette_plausibility(measure_palette(bytes, offset, entries));
                if (score > 0.02) offer({score, offset, entries});
            }
            run_start = run_end;
        }
    }

    std::vector<PaletteCandidate> found;
    while (!best.empty()) {
        found.push_back({best.top().offset, best.top().entries, best.top().score});
        best.pop();
    }
    std::reverse(found.begin(), found.end());
    return found;
}
