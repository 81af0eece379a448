#include "zorvanik-find/picture_bounds.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

enum class Neighbours { below, below_and_right };

// Pixels [from, to) of the grid against the pixel one row on: the alike
// flags and their running sums, with 0 where that pixel lies outside the file.
class AlikeRun {
public:
    // With `both`, a pixel counts only when it is alike its right-hand
    // neighbour as well.
    AlikeRun(FileBytes bytes, const PixelGrid& grid, ByteOffset from, ByteOffset to, const AlikePixels& alike,
             Neighbours both = Neighbours::below)
        : from_(from), to_(std::max(from, to)), sums_(static_cast<std::size_t>(to_ - from_) + 1, 0) {
        const ByteOffset size = static_cast<ByteOffset>(bytes.size());
        for (ByteOffset k = from_; k < to_; ++k) {
            const ByteOffset at = grid.base + k * grid.pixel_bytes;
            const ByteOffset below = at + static_cast<ByteOffset>(grid.period_px) * grid.pixel_bytes;
            const bool inside = at >= 0 && below + grid.pixel_bytes <= size;
            bool counted = inside && alike(at, below);
            if (counted && both == Neighbours::below_and_right) counted = alike(at, at + grid.pixel_bytes);
            const std::size_t index = static_cast<std::size_t>(k - from_);
            sums_[index + 1] = sums_[index] + (counted ? 1 : 0);
        }
    }

    // How many of the pixels [a, b) are alike the row below; pixels outside
    // the run count as not alike.
    double alike_in(ByteOffset a, ByteOffset b) const {
        a = std::clamp(a, from_, to_);
        b = std::clamp(b, from_, to_);
        if (b <= a) return 0;
        return static_cast<double>(sums_[static_cast<std::size_t>(b - from_)] - sums_[static_cast<std::size_t>(a - from_)]);
    }

private:
    ByteOffset from_;
    ByteOffset to_;
    std::vector<long> sums_;
};

// Share of the pixels of the row from `row` that are alike the row below.
double row_rate(FileBytes bytes, const PixelGrid& grid, ByteOffset row, const AlikePixels& alike) {
    const AlikeRun run(bytes, grid, row, row + grid.period_px, alike);
    return run.alike_in(row, row + grid.period_px) / grid.period_px;
}

// Whether the row from `row` lines up with the next as a picture's rows
// do: alike often enough, and either nearly all alike (a flat stretch) or
// clearly more alike one row on than a third of a row further, which
// slowly changing data such as sound is not.
bool row_continues(FileBytes bytes, const PixelGrid& grid, ByteOffset row, const AlikePixels& alike,
                   double threshold) {
    const double rate = row_rate(bytes, grid, row, alike);
    if (rate < threshold) return false;
    if (rate >= 0.9) return true;
    PixelGrid skewed = grid;
    skewed.period_px = grid.period_px + std::max(3, grid.period_px / 3);
    return rate >= 1.5 * row_rate(bytes, skewed, row, alike);
}

// Rows of a picture can be unlike the next at a sharp edge across it; up to
// this many such rows in a row do not end the picture when a row after
// them is alike again.
constexpr int tolerated_unlike_rows = 2;

}  // namespace

RowSpan find_row_span(FileBytes bytes, const PixelGrid& grid, ByteOffset around_first, ByteOffset around_last,
                      ByteOffset reach, const AlikePixels& alike) {
    const ByteOffset period = grid.period_px;
    const ByteOffset pixels = (static_cast<ByteOffset>(bytes.size()) - grid.base) / grid.pixel_bytes;
    const ByteOffset inside_length = std::max<ByteOffset>(2 * period, 128);
    auto to_pixel = [&](ByteOffset offset) {
        return std::clamp<ByteOffset>((offset - grid.base) / grid.pixel_bytes, 0, pixels);
    };
    ByteOffset first = to_pixel(around_first);
    ByteOffset last = std::max(first, to_pixel(around_last));

    // How alike rows are inside, from the stretch known to repeat.
    const AlikeRun core(bytes, grid, first, std::max(last, first + inside_length), alike);
    const double inside_rate =
        std::max(0.05, core.alike_in(first, std::max(last, first + inside_length)) /
                           static_cast<double>(std::max(last, first + inside_length) - first));
    const double threshold = inside_rate / 2;

    // Rows further out that are alike their neighbours belong to it too: a
    // sky of one colour repeats at every period and shows no peak.
    for (int unlike = 0; first - period >= 0 && unlike <= tolerated_unlike_rows;) {
        const ByteOffset row = first - period * (unlike + 1);
        if (row < 0) break;
        if (row_continues(bytes, grid, row, alike, threshold)) {
            first = row;
            unlike = 0;
        } else {
            ++unlike;
        }
    }
    for (int unlike = 0; unlike <= tolerated_unlike_rows;) {
        const ByteOffset row = last + period * (unlike + 1);
        if (row + 2 * period > pixels) break;
        if (row_continues(bytes, grid, row, alike, threshold)) {
            last = row;
            unlike = 0;
        } else {
            ++unlike;
        }
    }
    (void)reach;

    // The first row to the pixel: before it a row's worth of pixels unlike
    // the row they meet, from it on pixels alike the row below.
    const ByteOffset first_low = std::max<ByteOffset>(0, first - period);
    const ByteOffset first_high = std::min(pixels, first + period);
    const AlikeRun start_run(bytes, grid, first_low - period, first_high + inside_length, alike);
    ByteOffset rough_first = first;
    double best_score = -1e300;
    for (ByteOffset x = first_low; x <= first_high; ++x) {
        const ByteOffset before = std::min(period, x);
        const ByteOffset after = std::min(inside_length, pixels - x);
        const double score = threshold * static_cast<double>(before) - start_run.alike_in(x - before, x) +
                             start_run.alike_in(x, x + after) - threshold * static_cast<double>(after);
        if (score > best_score) {
            best_score = score;
            rough_first = x;
        }
    }
    // Then to the byte, over one fixed stretch around that (so that only
    // the pixels between two starts decide between them), counting a pixel
    // only when it is alike its right-hand neighbour as well: a byte before
    // a picture is alike the pixel below it by chance now and then, but
    // seldom alike both.
    const ByteOffset fine_reach = 8;
    const ByteOffset fine_from = std::max<ByteOffset>(0, rough_first - period);
    const ByteOffset fine_to = std::min(pixels, rough_first + inside_length);
    const AlikeRun fine_run(bytes, grid, fine_from, fine_to, alike, Neighbours::below_and_right);
    const double both_rate =
        std::max(0.02, fine_run.alike_in(rough_first, fine_to) / static_cast<double>(std::max<ByteOffset>(1, fine_to - rough_first)));
    const double fine_threshold = both_rate / 2;
    ByteOffset best_first = rough_first;
    best_score = -1e300;
    for (ByteOffset x = std::max(fine_from, rough_first - fine_reach); x <= std::min(fine_to, rough_first + fine_reach);
         ++x) {
        const double score = fine_threshold * static_cast<double>(x - fine_from) - fine_run.alike_in(fine_from, x) +
                             fine_run.alike_in(x, fine_to) - fine_threshold * static_cast<double>(fine_to - x);
        if (score > best_score) {
            best_score = score;
            best_first = x;
        }
    }

    // The last row: pixels alike the row below up to it, and then a row's
    // worth that are not.
    const ByteOffset last_row_limit = std::max(best_first, pixels - period);
    const ByteOffset last_low = std::clamp<ByteOffset>(last - period, best_first, last_row_limit);
    const ByteOffset last_high = std::clamp<ByteOffset>(last + 2 * period, last_low, last_row_limit);
    const ByteOffset end_from = std::max<ByteOffset>(best_first, last_low - inside_length);
    const AlikeRun end_run(bytes, grid, end_from, last_high + period, alike);
    ByteOffset best_last = last_low;
    best_score = -1e300;
    for (ByteOffset x = last_low; x <= last_high; ++x) {
        const ByteOffset before = std::min(inside_length, x - end_from);
        const double score = end_run.alike_in(x - before, x) - threshold * static_cast<double>(before) +
                             threshold * static_cast<double>(period) - end_run.alike_in(x, x + period);
        if (score > best_score) {
            best_score = score;
            best_last = x;
        }
    }
    RowSpan span;
    span.header = grid.base + best_first * grid.pixel_bytes;
    const double rows = static_cast<double>(best_last - best_first) / static_cast<double>(period);
    ByteOffset height = std::lround(rows) + 1;
    // Whole rows only, inside the file.
    height = std::min(height, (pixels - best_first) / period);
    span.height_px = static_cast<int>(std::max<ByteOffset>(0, height));
    return span;
}
