#include "zorvanik-find/seen_words.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// A palette's colours end before two repeats a few words apart: one colour
// twice is a palette's, many repeats are a picture's words after it.
TEST(SeenWords, WordsBeforeRepeats) {
    struct Case {
        const char* what;
        std::vector<std::uint16_t> words;
        int entries;
    };
    SeenWords seen;
    for (const Case& c : {
             Case{"no repeats", {1, 2, 3, 4, 5, 6}, 6},
             Case{"one colour twice", {1, 2, 1, 3, 4, 5}, 6},
             Case{"two repeats close", {1, 2, 3, 4, 9, 9, 9, 4}, 5},
             Case{"two repeats far apart", {1, 2, 2, 3, 4, 5, 6, 7, 8, 9, 10, 3}, 12},
         }) {
        SCOPED_TRACE(c.what);
        auto word = [&](int entry) { return c.words[static_cast<std::size_t>(entry)]; };
        EXPECT_EQ(words_before_repeats(word, static_cast<int>(c.words.size()), seen), c.entries);
    }
}

}  // namespace
