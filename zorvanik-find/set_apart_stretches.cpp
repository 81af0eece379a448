#include "zorvanik-find/set_apart_stretches.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>

namespace {

// A stretch found by two bounds (16 and 32 for a picture of 12 colours)
// ends within this many bytes of itself.
constexpr ByteOffset same_stretch_bytes = 16;

constexpr std::array<int, 3> small_bounds{16, 32, 64};

// The run of bytes below `bound` around `at` (whose byte is below it).
std::pair<ByteOffset, ByteOffset> run_around(FileBytes bytes, ByteOffset at, int bound) {
    ByteOffset first = at;
    while (first > 0 && bytes[static_cast<std::size_t>(first - 1)] < bound) --first;
    ByteOffset end = at + 1;
    while (end < static_cast<ByteOffset>(bytes.size()) &&
           bytes[static_cast<std::size_t>(end)] < bound)
        ++end;
    return {first, end};
}

// The first byte at or after `at` that a look every `stride` bytes (from
// byte stride - 1) takes.
ByteOffset first_sample_from(ByteOffset at, ByteOffset stride) {
    return at + (stride - 1 - at % stride + stride) % stride;
}

}  // namespace

std::vector<ListedChunk> set_apart_stretches(FileBytes bytes, std::size_t shortest,
                                             std::size_t longest) {
    std::vector<ListedChunk> stretches;
    const auto size = static_cast<ByteOffset>(bytes.size());
    const auto least = static_cast<ByteOffset>(std::max<std::size_t>(shortest, 1));
    auto offer = [&](ByteOffset first, ByteOffset end) {
        const auto length = static_cast<std::size_t>(end - first);
        if (length >= shortest && length <= longest) stretches.push_back({first, end, true, true});
    };

    // Between zero padding. A run of `padding_bytes` zeros holds a byte at
    // a multiple of that many, and only those are looked at first.
    const auto padding = static_cast<ByteOffset>(padding_bytes);
    ByteOffset after_padding = 0;
    bool padded = false;
    for (ByteOffset at = padding - 1; at < size; at += padding) {
        if (bytes[static_cast<std::size_t>(at)] != 0) continue;
        ByteOffset first = at;
        while (first > 0 && bytes[static_cast<std::size_t>(first - 1)] == 0) --first;
        ByteOffset end = at + 1;
        while (end < size && bytes[static_cast<std::size_t>(end)] == 0) ++end;
        if (end - first >= padding) {
            if (first > after_padding) offer(after_padding, first);
            after_padding = end;
            padded = true;
        }
        at = first_sample_from(end, padding) - padding;
    }
    if (padded && after_padding < size) offer(after_padding, size);

    // Small bytes only: a run of `shortest` of them holds a byte at a
    // multiple of that many; the runs below the smaller bounds lie in the
    // runs below the largest.
    for (ByteOffset at = least - 1; at < size; at += least) {
        if (bytes[static_cast<std::size_t>(at)] >= small_bounds.back()) continue;
        const auto [first, end] = run_around(bytes, at, small_bounds.back());
        if (end - first >= least) {
            // (Once a bound is above every byte of the run, a larger one
            // finds the same stretches.)
            const int most = *std::max_element(bytes.begin() + first, bytes.begin() + end);
            for (const int bound : small_bounds) {
                ByteOffset from = first;
                while (from < end) {
                    if (bytes[static_cast<std::size_t>(from)] >= bound) {
                        ++from;
                        continue;
                    }
                    // (Zero padding ends such a run too.)
                    ByteOffset to = from;
                    ByteOffset zeros = 0;
                    ByteOffset all_zeros = 0;
                    while (to < end && bytes[static_cast<std::size_t>(to)] < bound &&
                           zeros < padding) {
                        const bool zero = bytes[static_cast<std::size_t>(to)] == 0;
                        zeros = zero ? zeros + 1 : 0;
                        all_zeros += zero;
                        ++to;
                    }
                    if (zeros == padding) {
                        to -= padding;
                        all_zeros -= padding;
                        while (to > from && bytes[static_cast<std::size_t>(to - 1)] == 0) {
                            --to;
                            --all_zeros;
                        }
                    }
                    if (2 * all_zeros <= to - from) offer(from, to);
                    from = to;
                    while (zeros == padding && from < end &&
                           bytes[static_cast<std::size_t>(from)] == 0)
                        ++from;
                }
                if (bound > most) break;
            }
        }
        at = first_sample_from(end, least) - least;
    }

    std::sort(stretches.begin(), stretches.end(), [](const ListedChunk& a, const ListedChunk& b) {
        return a.first != b.first ? a.first < b.first : a.end < b.end;
    });
    std::vector<ListedChunk> distinct;
    for (const ListedChunk& stretch : stretches) {
        // (In file order, only the last few kept can start near it.)
        bool seen = false;
        for (auto kept = distinct.rbegin();
             kept != distinct.rend() && kept->first >= stretch.first - same_stretch_bytes && !seen;
             ++kept)
            seen = std::abs(kept->end - stretch.end) <= same_stretch_bytes;
        if (!seen) distinct.push_back(stretch);
    }
    return distinct;
}
