#include "zorvanik-find/stray_indices.h"

#include <algorithm>

namespace {

// A picture of at most this many colours is one whose palette stray
// indices hide: the entries past them are another palette's, or other data.
constexpr int most_own_entries = 64;
constexpr std::size_t fewest_strays = 4;

}  // namespace

std::size_t own_indices(const std::array<long, 256>& uses, const std::vector<int>& used) {
    auto count_of = [&](std::size_t k) { return uses[static_cast<std::size_t>(used[k])]; };
    long all = 0;
    for (std::size_t k = 0; k < used.size(); ++k) all += count_of(k);
    // The most any index from each place on is seen.
    std::vector<long> most_from(used.size() + 1, 0);
    for (std::size_t k = used.size(); k-- > 0;)
        most_from[k] = std::max(most_from[k + 1], count_of(k));
    long own = 0;
    for (std::size_t k = 1; k + fewest_strays <= used.size(); ++k) {
        own += count_of(k - 1);
        const int first_stray_room = used[k - 1] + 1;
        if (first_stray_room > most_own_entries) break;
        const auto strays = static_cast<long>(used.size() - k);
        const long room = used.back() + 1 - first_stray_room;
        // (In whole numbers: strays <= room / 4, the most seen of them at
        // most a quarter of the own mean, and their bytes 15 in 100.)
        if (4 * strays <= room && 4 * most_from[k] * static_cast<long>(k) <= own &&
            100 * (all - own) <= 15 * all) {
            return k;
        }
    }
    return used.size();
}
