#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

// Which colour words have been seen since a count started, for counting
// the repeats among a palette's words again and again: each word is marked
// with the count in which it was last seen, so none needs clearing when a
// new count starts.
class SeenWords {
  public:
    SeenWords() : seen_in_(65536, 0) {}
    void start() {
        if (++marking_ == 0) {
            std::fill(seen_in_.begin(), seen_in_.end(), 0);
            marking_ = 1;
        }
    }
    // Whether `word` was seen since the count started; it is now.
    bool seen(std::uint16_t word) {
        const bool before = seen_in_[word] == marking_;
        seen_in_[word] = marking_;
        return before;
    }

  private:
    std::vector<std::uint32_t> seen_in_;
    std::uint32_t marking_ = 0;
};

// Two words that repeat this close end a palette's colours.
inline constexpr int repeats_apart = 8;

// Of the words word(0), word(1) and on, up to `most` of them, how many a
// palette holds when the words after it are a picture's (a picture of
// small indices reads as colour words too, and its words repeat often):
// those before the first of two repeats fewer than `repeats_apart` words
// apart (a colour may come twice in a palette, not many), or `most` when
// no two are.
template <typename Word>
int words_before_repeats(const Word& word, int most, SeenWords& seen) {
    seen.start();
    int first_repeat = -1;
    for (int entry = 0; entry < most; ++entry) {
        if (!seen.seen(word(entry))) continue;
        if (first_repeat >= 0 && entry - first_repeat < repeats_apart) return first_repeat;
        first_repeat = entry;
    }
    return most;
}
