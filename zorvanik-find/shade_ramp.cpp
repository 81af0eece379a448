/*
 * Measures how far a palette is made of shades of one colour growing brighter. shade_step_share
 * reads the colour words in order and returns the share of neighbouring pairs that is_shade_step
 * accepts.
 */
#include "zorvanik-find/shade_ramp.h"

#include <cmath>

#include "zorvanik-find/colour_space.h"

namespace {

// How far a level may lie from the one before times the rise in
// brightness, for each unit of that rise and one more.
constexpr double shade_slack = 0.25;

int brightness(Levels levels) { return levels.red + levels.green + levels.blue; }

bool is_shade_step(Levels before, Levels now) {
    const int from = brightness(before);
    const int to = brightness(now);
    // Black fits before or after any shade, and returning here keeps the division below from a
    // zero brightness.
    if (from == 0 || to == 0) return true;
    if (to < from) return false;
    // From (8, 4, 4) to (12, 6, 6) brightness goes from 16 to 24, a rise of 1.5 with a slack of
    // 0.625, and each level fits exactly. (10, 10, 4) is as bright, but its red is 2 off the
    // expected 12, so it fails.
    const double rise = static_cast<double>(to) / from;
    const double slack = shade_slack * (1.0 + rise);
    auto follows = [&](int was, int is) { return std::abs(is - was * rise) <= slack; };
    return follows(before.red, now.red) && follows(before.green, now.green) &&
           follows(before.blue, now.blue);
}

}  // namespace

double shade_step_share(FileBytes bytes, ByteOffset offset, int entries) {
    int steps = 0;
    int shades = 0;
    Levels before{};
    for (int entry = 0; entry < entries; ++entry) {
        const auto at = static_cast<std::size_t>(offset) + 2 * static_cast<std::size_t>(entry);
        if (offset < 0 || at + 1 >= bytes.size()) break;
        const Levels now = levels_of_word(word_at(bytes, at));
        if (entry > 0) {
            ++steps;
            shades += is_shade_step(before, now);
        }
        before = now;
    }
    // Only pairs read before the data ended count; fewer than two entries give 0.
    return steps > 0 ? static_cast<double>(shades) / steps : 0.0;
}
