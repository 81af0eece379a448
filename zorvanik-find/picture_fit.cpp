#include "zorvanik-find/picture_fit.h"

#include <algorithm>

namespace {

// xorshift: the same picks on every run and machine.
class Picks {
  public:
    explicit Picks(std::uint64_t seed) : state_(seed | 1) {}
    std::uint64_t below(std::uint64_t bound) {
        state_ ^= state_ << 13;
        state_ ^= state_ >> 7;
        state_ ^= state_ << 17;
        return bound == 0 ? 0 : state_ % bound;
    }

  private:
    std::uint64_t state_;
};

struct Totals {
    double unlike_sum = 0;
    long unlike = 0;
    double all_sum = 0;
    long all = 0;
};

template <typename Colour>
Totals total(const std::vector<PixelPair>& pairs, Colour&& colour) {
    Totals totals;
    totals.all = static_cast<long>(pairs.size());
    long distances = 0;
    for (const PixelPair& pair : pairs) {
        // Equal values are the same colour through any palette.
        if (pair.first == pair.second) continue;
        distances += packed_distance(colour(pair.first), colour(pair.second));
        ++totals.unlike;
    }
    totals.all_sum = static_cast<double>(distances);
    totals.unlike_sum = totals.all_sum;
    return totals;
}

double one_less_ratio(double part, double whole) {
    if (whole <= 0) return 0;
    return std::clamp(1.0 - part / whole, 0.0, 1.0);
}

template <typename Colour>
Fit fit_with(const PixelPairs& pairs, Colour&& colour) {
    const Totals across = total(pairs.across, colour);
    const Totals down = total(pairs.down, colour);
    const Totals random = total(pairs.random, colour);
    Fit fit;
    const long unlike = across.unlike + down.unlike;
    if (unlike > 0 && random.unlike > 0) {
        fit.natural =
            one_less_ratio((across.unlike_sum + down.unlike_sum) / static_cast<double>(unlike),
                           random.unlike_sum / static_cast<double>(random.unlike));
    }
    if (down.all > 0 && random.all > 0) {
        fit.coherent = one_less_ratio(down.all_sum / static_cast<double>(down.all),
                                      random.all_sum / static_cast<double>(random.all));
    }
    return fit;
}

}  // namespace

PixelPairs sample_pixel_pairs(FileBytes bytes, const Candidate& picture, int count) {
    PixelPairs pairs;
    const int width = picture.width_px;
    const int height = picture.height_px;
    if (width < 2 || height < 2) return pairs;
    const int pixel_bytes = picture.bytes_per_pixel();
    auto value = [&](std::int64_t x, std::int64_t y) -> std::uint16_t {
        const auto at = static_cast<std::size_t>(picture.header + (y * width + x) * pixel_bytes);
        if (at + static_cast<std::size_t>(pixel_bytes) > bytes.size()) return 0;
        return pixel_bytes == 2 ? word_at(bytes, at) : bytes[at];
    };
    Picks picks(static_cast<std::uint64_t>(picture.header) * 2654435761u +
                static_cast<std::uint64_t>(width));
    pairs.across.reserve(static_cast<std::size_t>(count));
    pairs.down.reserve(static_cast<std::size_t>(count));
    pairs.random.reserve(static_cast<std::size_t>(count));
    const auto pixels = static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height);
    for (int k = 0; k < count; ++k) {
        const auto x =
            static_cast<std::int64_t>(picks.below(static_cast<std::uint64_t>(width - 1)));
        const auto y = static_cast<std::int64_t>(picks.below(static_cast<std::uint64_t>(height)));
        pairs.across.push_back({value(x, y), value(x + 1, y)});
        const auto column =
            static_cast<std::int64_t>(picks.below(static_cast<std::uint64_t>(width)));
        const auto row =
            static_cast<std::int64_t>(picks.below(static_cast<std::uint64_t>(height - 1)));
        pairs.down.push_back({value(column, row), value(column, row + 1)});
        const auto one = static_cast<std::int64_t>(picks.below(pixels));
        const auto other = static_cast<std::int64_t>(picks.below(pixels));
        pairs.random.push_back(
            {value(one % width, one / width), value(other % width, other / width)});
    }
    if (pixel_bytes == 1) {
        long below_16 = 0, below_64 = 0, seen = 0;
        for (const auto* list : {&pairs.across, &pairs.down, &pairs.random}) {
            for (const PixelPair& pair : *list) {
                for (std::uint16_t index : {pair.first, pair.second}) {
                    below_16 += index < 16;
                    below_64 += index < 64;
                    ++seen;
                }
            }
        }
        pairs.entries_used = below_16 * 100 >= seen * 99   ? 16
                             : below_64 * 100 >= seen * 99 ? 64
                                                           : 256;
    }
    return pairs;
}

PixelPairs first_of(const PixelPairs& pairs, int count) {
    PixelPairs part;
    auto take = [&](const std::vector<PixelPair>& from, std::vector<PixelPair>& to) {
        to.assign(from.begin(), from.begin() + std::min<std::ptrdiff_t>(count, std::ssize(from)));
    };
    take(pairs.across, part.across);
    take(pairs.down, part.down);
    take(pairs.random, part.random);
    part.entries_used = pairs.entries_used;
    return part;
}

Fit fit_through_palette(const PixelPairs& pairs, const PackedPalette& palette) {
    return fit_with(pairs, [&](std::uint16_t index) { return palette[index & 255]; });
}

Fit fit_through_entries(const PixelPairs& pairs, const PackedColour* entry_zero,
                        std::size_t stride) {
    return fit_with(pairs, [&](std::uint16_t index) { return entry_zero[(index & 255) * stride]; });
}

Fit fit_direct(const PixelPairs& pairs) {
    return fit_with(pairs, [](std::uint16_t word) { return packed_of_word(word); });
}
