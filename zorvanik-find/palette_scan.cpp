#include "zorvanik-find/palette_scan.h"

#include <algorithm>
#include <array>
#include <queue>

#include "zorvanik-find/colour_space.h"

namespace {

constexpr int full_palette = 256;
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
            is_printable(static_cast<std::uint8_t>(word >> 8)) && is_printable(static_cast<std::uint8_t>(word)),
            is_dark(word), word == 0};
}

// Running sums of word traits over the last `length` words.
struct SlidingSums {
    int length = 0;
    int top_bit = 0, green_bit = 0, text_like = 0, dark = 0, zero = 0, smooth = 0;

    void add(const WordTraits& t, int sign) {
        top_bit += sign * t.top_bit;
        green_bit += sign * t.green_bit;
        text_like += sign * t.text_like;
        dark += sign * t.dark;
        zero += sign * t.zero;
    }
};

struct Scored {
    double score;
    ByteOffset offset;
    int entries;
    bool operator>(const Scored& other) const { return score > other.score; }
};

}  // namespace

PaletteTraits measure_palette(FileBytes bytes, ByteOffset offset, int entries) {
    PaletteTraits traits;
    traits.entries = entries;
    std::vector<std::uint16_t> words;
    words.reserve(static_cast<std::size_t>(entries));
    for (int entry = 0; entry < entries; ++entry) {
        const auto at = static_cast<std::size_t>(offset) + 2 * static_cast<std::size_t>(entry);
        const std::uint16_t word = at + 1 < bytes.size() ? word_at(bytes, at) : 0;
        const WordTraits t = traits_of(word);
        traits.top_bit_set += t.top_bit;
        traits.green_bit += t.green_bit;
        traits.text_like += t.text_like;
        traits.dark += t.dark;
        if (!words.empty() && word_distance(words.back(), word) <= smooth_step) ++traits.smooth_steps;
        words.push_back(word);
    }
    std::sort(words.begin(), words.end());
    traits.distinct = static_cast<int>(std::unique(words.begin(), words.end()) - words.begin());
    return traits;
}

double palette_plausibility(const PaletteTraits& traits) {
    if (traits.top_bit_set != 0 || traits.entries < 2) return 0;
    const double entries = traits.entries;
    const double distinct = traits.distinct / entries;
    // Text has no low byte from 0x80 on; a palette's green bit 2 is set in
    // about half its entries.
    const double green = std::min(1.0, traits.green_bit / entries / 0.15);
    const double text = std::clamp((0.9 - traits.text_like / entries) / 0.5, 0.0, 1.0);
    const double smooth = traits.smooth_steps / (entries - 1);
    const double black = traits.dark > 0 ? 1.0 : 0.0;
    const double partial = traits.entries >= full_palette ? 1.0 : traits.entries >= 64 ? 0.9 : 0.8;
    return distinct * distinct * green * text * (0.6 + 0.4 * smooth) * (0.8 + 0.2 * black) * partial;
}

std::vector<PaletteCandidate> find_palette_candidates(FileBytes bytes, int limit,
                                                      const PassProgress& progress) {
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
    for (int parity = 0; parity < 2; ++parity) {
        const ByteOffset words = (size - parity) / 2;
        if (words < 16) continue;
        std::fill(counts.begin(), counts.end(), 0);
        SlidingSums window[3];
        const int lengths[3] = {16, 64, full_palette};
        for (int k = 0; k < 3; ++k) window[k].length = lengths[k];
        int distinct = 0;
        // Scores of the last 2 * neighbourhood + 1 window starts, to keep a
        // start only when none near it scores higher.
        constexpr int ring_size = 2 * neighbourhood_words + 1;
        std::array<Scored, ring_size> ring{};
        auto word = [&](ByteOffset index) { return word_at(bytes, static_cast<std::size_t>(parity + 2 * index)); };
        ByteOffset next_report = 0;
        // `end` is one past the newest word; the windows start at end - length.
        for (ByteOffset end = 1; end <= words + neighbourhood_words; ++end) {
            if (end <= words) {
                const ByteOffset newest = end - 1;
                if (newest >= next_report) {
                    progress.report(static_cast<std::uint64_t>(parity * words + newest),
                                    static_cast<std::uint64_t>(2 * words));
                    next_report = newest + (ByteOffset{1} << 19);
                }
                const std::uint16_t w = word(newest);
                const WordTraits t = traits_of(w);
                for (int k = 0; k < 3; ++k) {
                    window[k].add(t, 1);
                    if (newest >= 1 && word_distance(word(newest - 1), w) <= smooth_step) ++window[k].smooth;
                    if (newest >= lengths[k]) {
                        const ByteOffset oldest = newest - lengths[k];
                        window[k].add(traits_of(word(oldest)), -1);
                        if (word_distance(word(oldest), word(oldest + 1)) <= smooth_step) --window[k].smooth;
                    }
                }
                if (counts[w]++ == 0) ++distinct;
                if (newest >= full_palette) {
                    const std::uint16_t gone = word(newest - full_palette);
                    if (--counts[gone] == 0) --distinct;
                }
            }
            // The window that starts at `start` is complete once its 256 words are in.
            const ByteOffset start = end - full_palette;
            Scored scored{0, parity + 2 * start, full_palette};
            if (start >= 0 && end <= words && window[2].top_bit == 0) {
                const SlidingSums& w = window[2];
                PaletteTraits traits{full_palette, 0, distinct, w.green_bit, w.text_like, w.smooth, w.dark};
                scored.score = palette_plausibility(traits);
            }
            // A palette that fills only its first 16 or 64 entries: the rest are 0.
            if (start >= 0 && end <= words && window[2].top_bit == 0 && window[2].zero >= 128 &&
                word(start) != word(start + 1)) {
                for (int entries : {16, 64}) {
                    const PaletteTraits traits = measure_palette(bytes, scored.offset, entries);
                    int leading_zero = 0;
                    for (int entry = 0; entry < entries; ++entry) leading_zero += word(start + entry) == 0;
                    const int rest_zero = window[2].zero - leading_zero;
                    if (rest_zero * 10 < (full_palette - entries) * 9) continue;
                    const double score = palette_plausibility(traits);
                    if (score > scored.score) scored = {score, scored.offset, entries};
                }
            }
            ring[static_cast<std::size_t>(end % ring_size)] = start >= 0 && end <= words ? scored : Scored{0, 0, 0};
            // The start `neighbourhood` words back now has all its neighbours.
            if (end < neighbourhood_words) continue;
            const Scored& middle = ring[static_cast<std::size_t>((end - neighbourhood_words) % ring_size)];
            if (middle.score <= 0.02) continue;
            bool highest = true;
            for (const Scored& other : ring) {
                if (other.score > middle.score || (other.score == middle.score && other.offset < middle.offset)) {
                    highest = false;
                    break;
                }
            }
            if (highest) offer(middle);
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
