#include "zorvanik-find/palette_scan.h"

#include <algorithm>
#include <array>
#include <queue>

#include "zorvanik-find/colour_space.h"
#include "zorvanik-find/seen_words.h"
#include "zorvanik-find/wide_loop.h"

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

// The traits of `count` words summed, and the smooth steps from each to
// the next, but for the different words: a loop the compiler widens.
WIDE_LOOP PaletteTraits summed_traits(const std::uint16_t* words, std::size_t count) {
    int top_bit = 0;
    int green_bit = 0;
    int text_like = 0;
    int dark = 0;
    for (std::size_t k = 0; k < count; ++k) {
        const WordTraits traits = traits_of(words[k]);
        top_bit += traits.top_bit;
        green_bit += traits.green_bit;
        text_like += traits.text_like;
        dark += traits.dark;
    }
    int smooth = 0;
    for (std::size_t k = 1; k < count; ++k)
        smooth += word_distance(words[k - 1], words[k]) <= smooth_step;
    PaletteTraits traits;
    traits.top_bit_set = top_bit;
    traits.green_bit = green_bit;
    traits.text_like = text_like;
    traits.dark = dark;
    traits.smooth_steps = smooth;
    return traits;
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

// trait_lanes of `count` words into lanes[k], and whether each is a smooth
// step from the word before into smooth[k] (for the first, 0), side by side:
// the compiler widens the loop.
WIDE_LOOP void word_traits(const std::uint16_t* words, std::size_t count, std::uint64_t* lanes,
                           std::uint8_t* smooth) {
    for (std::size_t k = 0; k < count; ++k) lanes[k] = trait_lanes(words[k]);
    smooth[0] = 0;
    for (std::size_t k = 1; k < count; ++k)
        smooth[k] = word_distance(words[k - 1], words[k]) <= smooth_step;
}

// A word's traits green_bit, text_like, dark and top_bit as four 16-bit
// lanes of `lanes[k]`, and whether each is a smooth step from the word
// before into steps[k] (for the first, 0), as word_traits does.
WIDE_LOOP void palette_word_traits(const std::uint16_t* words, std::size_t count,
                                   std::uint64_t* lanes, std::uint8_t* steps) {
    for (std::size_t k = 0; k < count; ++k) {
        const WordTraits traits = traits_of(words[k]);
        lanes[k] = static_cast<std::uint64_t>(traits.green_bit) |
                   static_cast<std::uint64_t>(traits.text_like) << 16 |
                   static_cast<std::uint64_t>(traits.dark) << 32 |
                   static_cast<std::uint64_t>(traits.top_bit) << 48;
    }
    steps[0] = 0;
    for (std::size_t k = 1; k < count; ++k)
        steps[k] = word_distance(words[k - 1], words[k]) <= smooth_step;
}

// could_be_offered of a window of 256 different words, from its green and
// text shares alone: 256 squared times their product, times 1000, is at
// least 19 * 65536 * 384 * 1280.
constexpr int least_shares = (19 * 384 * 1280 + 999) / 1000;

// Whether each window from lanes[k] on to lanes[k + 256] (the sums of
// trait_lanes of the words before each) is worth scoring: it could be
// offered as a whole palette with all its words different, or 128 of its
// words or more are 0, the rest of a palette of fewer colours. Many
// windows at once, in a loop the compiler widens.
WIDE_LOOP void windows_worth_scoring(const std::uint64_t* lanes, std::size_t count,
                                     std::uint8_t* worth) {
    for (std::size_t k = 0; k < count; ++k) {
        const std::uint64_t sums = lanes[k + full_palette] - lanes[k];
        const auto green = static_cast<int>(sums & 0xFFFF);
        const auto text = static_cast<int>(sums >> 16 & 0xFFFF);
        const auto zero = static_cast<int>(sums >> 48);
        const int green_share = std::min(10 * green, 384);
        const int text_share = std::clamp(2304 - 10 * text, 0, 1280);
        worth[k] = (green_share * text_share >= least_shares) | (zero >= 128);
    }
}

// Starts scored a block at a time: the traits of its windows' words are
// summed once, from the block's first word on.
constexpr ByteOffset block_starts = 4096;

// The words of a stretch of a run with their traits summed from its first
// word: a window's sums are the difference of two sums. (A block's words
// are fewer than 65536, so the 16-bit lanes do not overflow.)
struct SummedWords {
    ByteOffset first = 0;  // the word index of words[0]
    std::vector<std::uint16_t> words;
    // trait_lanes of words [0, i) at i, and the smooth steps into them.
    std::vector<std::uint64_t> lanes;
    std::vector<std::uint16_t> smooth;
};

// How many different words the 256 from a start hold: counted in `counts`
// for the start asked last, and moved on from there a word at a time, or
// counted afresh for a start a window or more on. Most starts in a run need
// not be asked: their other traits rule them out.
class DistinctWords {
  public:
    DistinctWords(std::vector<std::uint16_t>& counts, FileBytes bytes, int parity)
        : counts_(counts), bytes_(bytes), parity_(parity) {}
    int at(ByteOffset start) {
        if (counted_ >= 0 && start - counted_ <= full_palette) {
            for (; counted_ < start; ++counted_) {
                remove(counted_);
                add(counted_ + full_palette);
            }
            return distinct_;
        }
        clear();
        for (ByteOffset index = start; index < start + full_palette; ++index) add(index);
        counted_ = start;
        return distinct_;
    }
    // Leaves the counts at 0.
    void clear() {
        if (counted_ >= 0) {
            for (ByteOffset index = counted_; index < counted_ + full_palette; ++index)
                remove(index);
        }
        counted_ = -1;
    }

  private:
    std::uint16_t word(ByteOffset index) const {
        return word_at(bytes_, static_cast<std::size_t>(parity_ + 2 * index));
    }
    void add(ByteOffset index) {
        if (counts_[word(index)]++ == 0) ++distinct_;
    }
    void remove(ByteOffset index) {
        if (--counts_[word(index)] == 0) --distinct_;
    }
    std::vector<std::uint16_t>& counts_;
    FileBytes bytes_;
    int parity_;
    ByteOffset counted_ = -1;
    int distinct_ = 0;
};

// The most different words 256 words with `zero` of them 0 can hold.
int most_distinct(int zero) { return full_palette - zero + (zero > 0 ? 1 : 0); }

// Every palette start in the runs of clear words of one parity: the 256
// words from the start, and the starts that score highest within 8 bytes
// offered.
class RunScan {
  public:
    RunScan(FileBytes bytes, int parity, std::vector<std::uint16_t>& counts,
            std::array<PaletteWindow, 2>& short_windows)
        : bytes_(bytes),
          parity_(parity),
          distinct_(counts, bytes, parity),
          short_windows_(short_windows) {}
    ~RunScan() { distinct_.clear(); }
    RunScan(const RunScan&) = delete;
    RunScan& operator=(const RunScan&) = delete;

    // The run [run_start, run_end) of at least 256 words.
    template <typename Offer>
    void scan(ByteOffset run_start, ByteOffset run_end, Offer&& offer) {
        const ByteOffset last_start = run_end - full_palette;
        // The scores of a block's starts come after those of the 8 starts
        // before it (none at the run's start), and most are 0.
        scores_.assign(carried, 0.0);
        entries_.assign(carried, full_palette);
        tops_.clear();
        for (ByteOffset block = run_start; block <= last_start; block += block_starts) {
            const ByteOffset block_end = std::min(last_start + 1, block + block_starts);
            const auto count = static_cast<std::size_t>(block_end - block);
            sum_words(block, count + full_palette - 1);
            worth_.resize(count);
            windows_worth_scoring(summed_.lanes.data(), count, worth_.data());
            scores_.resize(carried + count, 0.0);
            entries_.resize(carried + count, full_palette);
            for (std::size_t k = 0; k < count; ++k) {
                if (worth_[k] != 0) score_at(block + static_cast<ByteOffset>(k), carried + k);
            }
            // The starts past the last have no score.
            if (block_end > last_start) {
                scores_.resize(scores_.size() + neighbourhood_words, 0.0);
                entries_.resize(scores_.size(), full_palette);
            }
            offer_highest(block - static_cast<ByteOffset>(carried), offer);
            carry_on();
        }
    }

  private:
    static constexpr std::size_t carried = 2 * neighbourhood_words;

    std::uint16_t word(ByteOffset index) const {
        return word_at(bytes_, static_cast<std::size_t>(parity_ + 2 * index));
    }

    // The `count` words from `first`.
    void sum_words(ByteOffset first, std::size_t count) {
        SummedWords& summed = summed_;
        summed.first = first;
        summed.words.resize(count);
        summed.lanes.resize(count + 1);
        summed.smooth.resize(count + 1);
        steps_.resize(count);
        for (std::size_t k = 0; k < count; ++k)
            summed.words[k] = word(first + static_cast<ByteOffset>(k));
        // (The traits side by side first, then summed. A window's smooth
        // steps are those into its words after the first: the step into the
        // stretch's first word is no window's.)
        word_traits(summed.words.data(), count, summed.lanes.data() + 1, steps_.data());
        summed.lanes[0] = 0;
        summed.smooth[0] = 0;
        for (std::size_t k = 0; k < count; ++k) {
            summed.lanes[k + 1] += summed.lanes[k];
            summed.smooth[k + 1] = static_cast<std::uint16_t>(summed.smooth[k] + steps_[k]);
        }
    }

    // The score of the window at `start` into scores_[at], and the entries
    // it fills into entries_[at].
    void score_at(ByteOffset start, std::size_t at) {
        const SummedWords& summed = summed_;
        const auto k = static_cast<std::size_t>(start - summed.first);
        const std::uint64_t sums = summed.lanes[k + full_palette] - summed.lanes[k];
        const int zero = lane(sums, 3);
        // (The smooth steps from each word of the window to the next.)
        const int smooth = summed.smooth[k + full_palette] - summed.smooth[k + 1];
        PaletteTraits traits{full_palette,  0,      most_distinct(zero), lane(sums, 0),
                             lane(sums, 1), smooth, lane(sums, 2)};
        double& score = scores_[at];
        // (A window that scores too low to be offered need not be scored to
        // the last digit: 0 does as well. Its words need not be told apart
        // when it would score too low with every one different.)
        if (could_be_offered(traits)) {
            traits.distinct = distinct_.at(start);
            if (could_be_offered(traits)) score = palette_plausibility(traits);
        }
        // A palette that fills only its first 16 or 64 entries: the rest are 0.
        if (zero >= 128 && summed.words[k] != summed.words[k + 1]) {
            const ByteOffset offset = parity_ + 2 * start;
            for (int entries : {16, 64}) {
                const std::uint64_t leading =
                    summed.lanes[k + static_cast<std::size_t>(entries)] - summed.lanes[k];
                const int rest_zero = zero - lane(leading, 3);
                if (rest_zero * 10 < (full_palette - entries) * 9) continue;
                // (Measured as they slide along too: the starts that come
                // here mostly follow one another.)
                const double part = palette_plausibility(
                    short_windows_[entries == 16 ? 0 : 1].measure(offset, entries));
                if (part > score) {
                    score = part;
                    entries_[at] = static_cast<std::uint16_t>(entries);
                }
            }
        }
        if (score > least_offered) tops_.push_back(at);
    }

    // Each start of scores_ (the first at `first`) that has its neighbours
    // on both sides there and scores highest among them, offered.
    template <typename Offer>
    void offer_highest(ByteOffset first, Offer&& offer) {
        const std::size_t reach = neighbourhood_words;
        std::size_t top = 0;
        for (; top < tops_.size() && tops_[top] + reach < scores_.size(); ++top) {
            const std::size_t k = tops_[top];
            const double score = scores_[k];
            bool highest = true;
            // (Of two that score the same the one at the lower offset.)
            for (std::size_t other = k - reach; other <= k + reach && highest; ++other)
                highest = !(scores_[other] > score || (scores_[other] == score && other < k));
            if (highest)
                offer(
                    Scored{score, parity_ + 2 * (first + static_cast<ByteOffset>(k)), entries_[k]});
        }
        tops_.erase(tops_.begin(), tops_.begin() + static_cast<std::ptrdiff_t>(top));
    }

    // The last starts' scores kept for the next block, before its own.
    void carry_on() {
        const std::size_t dropped = scores_.size() - carried;
        scores_.erase(scores_.begin(), scores_.begin() + static_cast<std::ptrdiff_t>(dropped));
        entries_.erase(entries_.begin(), entries_.begin() + static_cast<std::ptrdiff_t>(dropped));
        for (std::size_t& top : tops_) top -= dropped;
    }

    FileBytes bytes_;
    int parity_;
    DistinctWords distinct_;
    std::array<PaletteWindow, 2>& short_windows_;
    SummedWords summed_;
    std::vector<std::uint8_t> steps_;
    std::vector<std::uint8_t> worth_;
    std::vector<double> scores_;
    std::vector<std::uint16_t> entries_;
    // Where in scores_ the starts are that score above least_offered.
    std::vector<std::size_t> tops_;
};

// What a palette at one end of a run of clear words is told by: the words
// it may span, and those beyond it, which must repeat as a picture's do.
constexpr int fewest_run_end_entries = 8;
constexpr int words_beyond = 32;

// The palette of fewer colours at one end of a run of clear words `length`
// long, offered when the run goes on in words that repeat: a picture of
// small indices reads as clear words too (both its bytes below 128), so a
// palette just before or after one is no run of its own, but starts or
// ends where the run does. Its words are those from the run's first word
// on (`direction` 1, `first` that word) or up to its last (`direction` -1,
// `first` the last word) until they start to repeat: the picture's words
// beyond them repeat often. (A colour may come twice in a palette; two
// repeats within a few words end it. The picture's first few words may
// differ from all before them and are taken in: the palette is offered a
// few entries longer than it is, and the choice of a picture's palette
// looks around it for where it starts.)
template <typename Offer>
void offer_run_end(FileBytes bytes, ByteOffset first, ByteOffset length, int direction, int parity,
                   SeenWords& seen, Offer&& offer) {
    const auto most =
        static_cast<int>(std::min<ByteOffset>(full_palette - 1, length - words_beyond));
    if (most < fewest_run_end_entries) return;
    auto word = [&](int entry) {
        return word_at(bytes, static_cast<std::size_t>(parity + 2 * (first + direction * entry)));
    };
    const int entries = words_before_repeats(word, most, seen);
    if (entries < fewest_run_end_entries) return;
    seen.start();
    int repeated = 0;
    for (int k = 0; k < words_beyond; ++k) repeated += seen.seen(word(entries + k)) ? 1 : 0;
    if (2 * repeated < words_beyond) return;
    const ByteOffset start = direction > 0 ? first : first - (entries - 1);
    const double score = palette_plausibility(measure_palette(bytes, parity + 2 * start, entries));
    if (score > least_offered) offer(Scored{score, parity + 2 * start, entries});
}

}  // namespace

PaletteTraits measure_palette(FileBytes bytes, ByteOffset offset, int entries) {
    // The words first (those past the file's end read 0), then their
    // traits side by side.
    thread_local std::vector<std::uint16_t> words;
    words.resize(static_cast<std::size_t>(std::max(0, entries)));
    for (std::size_t entry = 0; entry < words.size(); ++entry) {
        const auto at = static_cast<std::size_t>(offset) + 2 * entry;
        words[entry] = at + 1 < bytes.size() ? word_at(bytes, at) : 0;
    }
    PaletteTraits traits = summed_traits(words.data(), words.size());
    traits.entries = entries;
    // Distinct words counted with a table of when each was last seen, so
    // that measuring costs only the entries themselves.
    thread_local std::vector<std::uint32_t> seen_in(65536, 0);
    thread_local std::uint32_t measuring = 0;
    if (++measuring == 0) {
        std::fill(seen_in.begin(), seen_in.end(), 0);
        measuring = 1;
    }
    for (std::uint16_t word : words) {
        traits.distinct += seen_in[word] != measuring;
        seen_in[word] = measuring;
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

void measure_palettes_along(FileBytes bytes, ByteOffset first, std::size_t count, int entries,
                            std::vector<PaletteTraits>& traits) {
    traits.resize(count);
    if (count == 0) return;
    const std::size_t length = count + static_cast<std::size_t>(std::max(entries, 1)) - 1;
    // (The sums are kept in 16-bit lanes.)
    if (entries < 1 || length > 65535) {
        for (std::size_t k = 0; k < count; ++k)
            traits[k] = measure_palette(bytes, first + 2 * static_cast<ByteOffset>(k), entries);
        return;
    }
    const auto span = static_cast<std::size_t>(entries);
    // The words (those past the file's end read 0), their traits side by
    // side, then summed over the words before each.
    thread_local std::vector<std::uint16_t> words;
    thread_local std::vector<std::uint64_t> lanes;
    thread_local std::vector<std::uint8_t> steps;
    thread_local std::vector<std::uint16_t> smooth;
    words.resize(length);
    lanes.resize(length + 1);
    steps.resize(length);
    smooth.resize(length + 1);
    for (std::size_t k = 0; k < length; ++k) {
        const auto at = static_cast<std::size_t>(first) + 2 * k;
        words[k] = at + 1 < bytes.size() ? word_at(bytes, at) : 0;
    }
    palette_word_traits(words.data(), length, lanes.data() + 1, steps.data());
    lanes[0] = 0;
    smooth[0] = 0;
    for (std::size_t k = 0; k < length; ++k) {
        lanes[k + 1] += lanes[k];
        smooth[k + 1] = static_cast<std::uint16_t>(smooth[k] + steps[k]);
    }
    thread_local std::vector<std::uint16_t> counts(65536, 0);
    int distinct = 0;
    for (std::size_t k = 0; k < span; ++k) distinct += counts[words[k]]++ == 0;
    for (std::size_t k = 0; k < count; ++k) {
        if (k > 0) {
            distinct -= --counts[words[k - 1]] == 0;
            distinct += counts[words[k + span - 1]]++ == 0;
        }
        const std::uint64_t sums = lanes[k + span] - lanes[k];
        PaletteTraits& measured = traits[k];
        measured = {};
        measured.entries = entries;
        measured.top_bit_set = lane(sums, 3);
        measured.distinct = distinct;
        measured.green_bit = lane(sums, 0);
        measured.text_like = lane(sums, 1);
        // (The smooth steps from each word of the window to the next.)
        measured.smooth_steps = smooth[k + span] - smooth[k + 1];
        measured.dark = lane(sums, 2);
    }
    // (The counts left at 0 again.)
    for (std::size_t k = count - 1; k < length; ++k) counts[words[k]] = 0;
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
    SeenWords seen;
    for (int parity = 0; parity < 2; ++parity) {
        const ByteOffset words = (size - parity) / 2;
        RunScan runs(bytes, parity, counts, short_windows);
        ByteOffset next_report = 0;
        // Only runs of at least 16 words with bit 15 clear can hold a
        // palette; most data has a top bit set every few words and is
        // passed over at once, sixty-four words a step in the map of top
        // bits.
        ByteOffset run_start = top_bits.next_clear_run(parity, 0, words, shortest_palette);
        while (run_start < words) {
            if (run_start >= next_report) {
                progress.report(static_cast<std::uint64_t>(parity * words + run_start),
                                static_cast<std::uint64_t>(2 * words));
                next_report = run_start + (ByteOffset{1} << 18);
            }
            const ByteOffset run_end = top_bits.next(parity, run_start, words, true);
            offer_run_end(bytes, run_start, run_end - run_start, 1, parity, seen, offer);
            offer_run_end(bytes, run_end - 1, run_end - run_start, -1, parity, seen, offer);
            if (run_end - run_start >= full_palette) {
                runs.scan(run_start, run_end, offer);
            } else {
                // A palette of fewer colours whose words stop where other
                // data begins: it starts where the run starts.
                const ByteOffset offset = parity + 2 * run_start;
                const int entries = static_cast<int>(run_end - run_start);
                const double score = palette_plausibility(measure_palette(bytes, offset, entries));
                if (score > 0.02) offer({score, offset, entries});
            }
            run_start = top_bits.next_clear_run(parity, run_end, words, shortest_palette);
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
