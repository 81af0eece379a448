/*
 * Works out which keys bring a header from 0 to a given offset, and puts them into words.
 * keys_to_header searches counts for four step sizes, lets single bytes make up the rest and
 * returns runs with the forward ones first; describe_keys turns such runs into text. The step
 * sizes stand both in header_step_of and in the search's table, so a change to one needs the same
 * change in the other.
 */
#include "zorvanik-find/key_route.h"

#include <cstdlib>
#include <limits>

namespace {

// A run written out key by key up to this length.
constexpr std::int64_t longest_spelt_run = 4;

struct Step {
    char on;    // the key that moves the header on by the step
    char back;  // the key that moves it back, 0 for none
    std::int64_t bytes;
};

}  // namespace

std::int64_t header_step_of(char key, int width_px) {
    const std::int64_t width = width_px;
    switch (key) {
        case 'x':
            return 200 * width;
        case 's':
            return 10 * width;
        case 'w':
            return -10 * width;
        case 'S':
            return width;
        case 'W':
            return -width;
        case 'd':
            return 20;
        case 'a':
            return -20;
        case 'D':
            return 1;
        case 'A':
            return -1;
        default:
            return 0;
    }
}

std::vector<KeyRun> keys_to_header(std::int64_t header, int width_px) {
    const std::int64_t width = width_px;
    const Step steps[] = {
        {'x', 0, 200 * width}, {'s', 'w', 10 * width}, {'S', 'W', width}, {'d', 'a', 20}};
    // Counts of each step, negative for the back key; each level tries the
    // counts around the greedy one, and the ones (D, A) make up the rest.
    std::int64_t best_counts[5] = {};
    std::int64_t best_total = std::numeric_limits<std::int64_t>::max();
    std::int64_t counts[5] = {};
    // At width 100, header 980 comes out as one s and one a (1000 - 20), 2 presses, where forward
    // keys alone take 13 (nine S and four d).
    auto search = [&](auto&& self, int level, std::int64_t rest, std::int64_t pressed) -> void {
        // Presses only add up, so a branch that has reached the best total cannot beat it.
        if (pressed >= best_total) return;
        if (level == 4) {
            counts[4] = rest;
            const std::int64_t total = pressed + std::llabs(rest);
            if (total < best_total) {
                best_total = total;
                for (int k = 0; k < 5; ++k) best_counts[k] = counts[k];
            }
            return;
        }
        const Step& step = steps[level];
        // Rounded towards zero: a rest of -25 with 20-byte steps gives -1, and the loop tries -2
        // to 1.
        const std::int64_t greedy = rest >= 0 ? rest / step.bytes : -((-rest) / step.bytes);
        for (std::int64_t count = greedy - 1; count <= greedy + 2; ++count) {
            if (count < 0 && step.back == 0) continue;
            counts[level] = count;
            self(self, level + 1, rest - count * step.bytes, pressed + std::llabs(count));
        }
    };
    search(search, 0, header, 0);

    // Both key lists follow the order of the steps, single bytes last. The 0 is never pushed, as
    // the search skips negative counts of x.
    const char on_keys[5] = {'x', 's', 'S', 'd', 'D'};
    const char back_keys[5] = {0, 'w', 'W', 'a', 'A'};
    std::vector<KeyRun> keys;
    for (int k = 0; k < 5; ++k) {
        if (best_counts[k] > 0) keys.push_back({on_keys[k], best_counts[k]});
    }
    for (int k = 0; k < 5; ++k) {
        if (best_counts[k] < 0) keys.push_back({back_keys[k], -best_counts[k]});
    }
    return keys;
}

std::string describe_keys(const std::vector<KeyRun>& keys) {
    std::string text;
    for (const KeyRun& run : keys) {
        if (run.count <= 0) continue;
        if (!text.empty()) text += ' ';
        // Four presses of S give "S S S S", five give "S (5 times)".
        if (run.count > longest_spelt_run) {
            text += std::string(1, run.key) + " (" + std::to_string(run.count) + " times)";
            continue;
        }
        for (std::int64_t k = 0; k < run.count; ++k) {
            if (k > 0) text += ' ';
            text += run.key;
        }
    }
    return text.empty() ? "none" : text;
}
