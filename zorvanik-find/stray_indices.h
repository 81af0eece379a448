#pragma once

#include <array>
#include <cstddef>
#include <vector>

// A stretch where rows were first seen to repeat has rough ends: it can
// take in some bytes of the data before or after the picture. A picture of
// few colours uses a few small indices many times each; the foreign bytes
// add indices spread thinly over the rest of the range, each seen a few
// times. Taken for the picture's own, they make it use nearly every entry,
// and no palette of few colours could hold it.

// Of `used` (the indices seen often enough to count, rising), how many are
// the picture's own: the first few when the rest are stray bytes (at least
// 4 of them, filling at most a quarter of the entries from the first stray
// to the last, none seen more than a quarter as often as the own indices
// are on average, and together at most 15 in 100 of the bytes counted),
// and the own ones at most 64 entries; all of them otherwise. `uses` holds
// how often each index was seen.
std::size_t own_indices(const std::array<long, 256>& uses, const std::vector<int>& used);
