#pragma once

// A small random stream whose numbers are the same on every machine and
// library (the standard distributions are not), so that a seed always gives
// the same corpus.

#include <cstdint>
#include <utility>
#include <vector>

namespace find_bench {

class RandomStream {
  public:
    explicit RandomStream(std::uint64_t seed) : state_(seed) {}

    // SplitMix64.
    std::uint64_t next() {
        std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }

    // A whole number from `low` to `high`, both included.
    long long between(long long low, long long high) {
        return low + static_cast<long long>(next() % static_cast<std::uint64_t>(high - low + 1));
    }

    int below(int count) { return static_cast<int>(next() % static_cast<std::uint64_t>(count)); }

    bool percent(int chance) { return below(100) < chance; }

    // From 0 up to, not including, 1.
    double unit() { return static_cast<double>(next() >> 11) * 0x1p-53; }

    std::uint8_t byte() { return static_cast<std::uint8_t>(next() >> 56); }

    // A stream of its own for one part of the work, so that adding draws in
    // one part does not shift every later part.
    RandomStream split() { return RandomStream(next()); }

    template <class T>
    void shuffle(std::vector<T>& items) {
        for (std::size_t i = items.size(); i > 1; --i) {
            std::swap(items[i - 1], items[static_cast<std::size_t>(below(static_cast<int>(i)))]);
        }
    }

  private:
    std::uint64_t state_;
};

}  // namespace find_bench
