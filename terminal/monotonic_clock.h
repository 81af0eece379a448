#pragma once

#include <chrono>

// The clock of every timeout and refresh interval of the terminal layer: it
// does not jump when the wall clock is set.
using MonotonicClock = std::chrono::steady_clock;

// Milliseconds on the monotonic clock, for deadlines counted in whole
// milliseconds as poll takes them.
inline long long monotonic_ms() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               MonotonicClock::now().time_since_epoch())
        .count();
}
