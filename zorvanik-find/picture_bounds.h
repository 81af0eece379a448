#pragma once

#include <algorithm>
#include <cmath>
#include <memory>

#include "zorvanik-find/candidate.h"
#include "zorvanik-find/written_text.h"

// Where a picture begins and ends, told from its rows: inside it every pixel
// is often alike the pixel one row below; the row before its first row is
// not alike its first row, and its last row is not alike what follows. The
// first and last rows are found to the pixel from those changes.

// How rows are compared: `alike(a, b)`, whether the pixels at two byte
// offsets count as alike, for the picture's rows; `same(a, b)` for telling a
// flat stretch (one value throughout: a sky) from bytes that merely look
// alike (text through a palette whose upper entries are all black), and
// what is the same is alike too;
// `possible(at)`, whether the pixel at a byte offset can belong to the
// picture at all (an index its palette holds, a colour word with bit 15
// clear), asked of pixels inside the bytes only. Any callables: the search
// calls them for every pixel it looks at, so they are template parameters,
// inlined there. No pixel before `floor` belongs to the picture either (the
// start of the listed part it is sought in).
template <typename Alike, typename Same, typename Possible>
struct RowRules {
    Alike alike;
    Same same;
    Possible possible;
    ByteOffset floor = 0;
};

struct PixelGrid {
    ByteOffset base = 0;  // offset of pixel 0: the grid's pixels lie at base + k * pixel_bytes
    int pixel_bytes = 1;
    int period_px = 0;  // the row length
};

struct RowSpan {
    ByteOffset header = 0;  // offset of the first pixel
    int height_px = 0;      // whole rows from the header
    // One past the last pixel's bytes, found on its own: when the width is
    // right, end - header is a whole number of rows.
    ByteOffset end = 0;
};

// How far from the rough first and last pixel find_row_span looks for them
// to the byte.
inline constexpr ByteOffset fine_reach_px = 8;

// The pieces of find_row_span.
namespace bounds_detail {

enum class Neighbours { below, below_and_right, above_and_left };

// Pixels [from, to) of the grid against the pixel one row on: the alike
// flags and their running sums, with 0 where that pixel lies outside the file.
class AlikeRun {
  public:
    // With `both`, a pixel counts only when it is alike its right-hand
    // neighbour as well.
    template <typename Alike>
    AlikeRun(FileBytes bytes, const PixelGrid& grid, ByteOffset from, ByteOffset to,
             const Alike& alike, Neighbours both = Neighbours::below)
        : from_(from),
          to_(std::max(from, to)),
          sums_(std::make_unique_for_overwrite<long[]>(static_cast<std::size_t>(to_ - from_) + 1)) {
        sums_[0] = 0;
        const ByteOffset size = static_cast<ByteOffset>(bytes.size());
        for (ByteOffset k = from_; k < to_; ++k) {
            const ByteOffset at = grid.base + k * grid.pixel_bytes;
            const ByteOffset below =
                at + static_cast<ByteOffset>(grid.period_px) * grid.pixel_bytes;
            // (Both neighbours are asked of a pixel inside the file, not
            // the second after the first: whether pixels are alike is
            // seldom foreseen.)
            bool counted = false;
            if (both == Neighbours::above_and_left) {
                const ByteOffset above =
                    at - static_cast<ByteOffset>(grid.period_px) * grid.pixel_bytes;
                if (above >= 0 && at + grid.pixel_bytes <= size)
                    counted = alike(above, at) & alike(at - grid.pixel_bytes, at);
            } else if (at >= 0 && below + grid.pixel_bytes <= size) {
                counted = alike(at, below);
                if (both == Neighbours::below_and_right)
                    counted = counted & alike(at, at + grid.pixel_bytes);
            }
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
        return static_cast<double>(sums_[static_cast<std::size_t>(b - from_)] -
                                   sums_[static_cast<std::size_t>(a - from_)]);
    }

  private:
    ByteOffset from_;
    ByteOffset to_;
    // (Not cleared first: every sum is written.)
    std::unique_ptr<long[]> sums_;
};

// a / b rounded down, for b above 0.
inline ByteOffset floor_div(ByteOffset a, ByteOffset b) {
    return a >= 0 ? a / b : -((-a + b - 1) / b);
}

// Share of the pixels of the row from `row` that are alike the row below,
// from about a hundred of them spread over it: pixels row + i step. Those
// whose pixel below lies outside the file count as not alike; the others,
// from i = first to i = last, are asked without a test each (what the rule
// reads for every pixel is then read once for all), and their answers
// added up, not branched on (whether two pixels are alike is seldom
// foreseen).
template <typename Alike>
double row_rate(FileBytes bytes, const PixelGrid& grid, ByteOffset row, const Alike& alike) {
    if (grid.period_px <= 0) return 0;
    const ByteOffset size = static_cast<ByteOffset>(bytes.size());
    const ByteOffset step = std::max(1, grid.period_px / 96);
    const ByteOffset pixel_bytes = grid.pixel_bytes;
    const ByteOffset row_bytes = grid.period_px * pixel_bytes;
    const ByteOffset looked = (grid.period_px + step - 1) / step;
    // The pixels k from -base / pixel_bytes (rounded up) to the last one
    // with a pixel below it in the file.
    const ByteOffset lowest = -floor_div(grid.base, pixel_bytes);
    const ByteOffset highest = floor_div(size - row_bytes - pixel_bytes - grid.base, pixel_bytes);
    const ByteOffset first = std::max<ByteOffset>(0, -floor_div(row - lowest, step));
    const ByteOffset last = std::min(looked - 1, floor_div(highest - row, step));
    int alike_count = 0;
    for (ByteOffset i = first; i <= last; ++i) {
        const ByteOffset at = grid.base + (row + i * step) * pixel_bytes;
        alike_count += alike(at, at + row_bytes) ? 1 : 0;
    }
    return static_cast<double>(alike_count) / static_cast<double>(looked);
}

// Share of the pixels of the row from `row` (but its last) that are alike
// the pixel to their right, from about a hundred of them spread over it;
// those whose neighbour lies outside the file count as not alike.
template <typename Alike>
double row_side_rate(FileBytes bytes, const PixelGrid& grid, ByteOffset row, const Alike& alike) {
    if (grid.period_px <= 1) return 0;
    const ByteOffset size = static_cast<ByteOffset>(bytes.size());
    const ByteOffset step = std::max(1, grid.period_px / 96);
    int alike_count = 0;
    int looked = 0;
    for (ByteOffset k = 0; k + 1 < grid.period_px; k += step, ++looked) {
        const ByteOffset at = grid.base + (row + k) * grid.pixel_bytes;
        if (at >= 0 && at + 2 * grid.pixel_bytes <= size)
            alike_count += alike(at, at + grid.pixel_bytes) ? 1 : 0;
    }
    return static_cast<double>(alike_count) / static_cast<double>(looked);
}

// Whether the row from `row` lines up with the next as a picture's rows
// do: nearly all alike and many the same value (a flat stretch, perhaps
// dithered), or more alike one row on
// than a third of a row further on, which neither random bytes nor slowly
// changing data such as sound are: by a little when the row is about as
// alike as the picture's known rows, by a lot when it is not. A row with
// more than a few bytes that cannot be pixels of the picture does not.
// Growing the picture upwards (`upwards`), a row that lines up only by a
// lot does so only when its pixels are at least as often alike the pixel
// to their right as those of the row below it are: the bytes before a
// picture (a palette's words, whose low bytes change slowly) can line up
// with its first row by chance, but are seldom alike along themselves as
// a picture's rows are.
template <typename Rules>
bool row_continues(FileBytes bytes, const PixelGrid& grid, ByteOffset row, const Rules& rules,
                   double inside_rate, bool upwards = false) {
    // The row's pixels before the floor, and then those ruled out one by
    // one (a loop the compiler widens).
    const ByteOffset period = grid.period_px;
    const ByteOffset first_at = grid.base + row * grid.pixel_bytes;
    const ByteOffset before_floor = std::clamp<ByteOffset>(
        (rules.floor - first_at + grid.pixel_bytes - 1) / grid.pixel_bytes, 0, period);
    ByteOffset impossible = before_floor;
    for (ByteOffset k = before_floor; k < period; ++k)
        impossible += !rules.possible(first_at + k * grid.pixel_bytes);
    if (impossible * 20 > period) return false;

    // (Of the pixels looked at, those the same are alike too: a row the
    // same nearly throughout is nearly all alike, and its share the same is
    // asked only then.)
    const double rate = row_rate(bytes, grid, row, rules.alike);
    if (rate >= 0.9 && row_rate(bytes, grid, row, rules.same) >= 0.25) return true;
    // (No chance is below 0: a row too little alike for either bar below
    // needs none measured.)
    const double bar = std::min(0.3, inside_rate / 2);
    if (rate < 0.05 || (rate < bar && rate < 0.15)) return false;
    PixelGrid skewed = grid;
    skewed.period_px = grid.period_px + std::max(3, grid.period_px / 3);
    const double chance = row_rate(bytes, skewed, row, rules.alike);
    if (rate >= bar && rate >= chance + 0.05) return true;
    if (rate < 0.15 || rate < 1.5 * chance || rate < chance + 0.1) return false;
    return !upwards || row_side_rate(bytes, grid, row, rules.alike) >=
                           row_side_rate(bytes, grid, row + period, rules.alike);
}

// Whether the row from `row` is one value throughout that the pixels from
// `known_first` to `known_end` seldom hold: padding, not a sky of the
// picture's own.
template <typename Rules>
bool foreign_flat_row(FileBytes bytes, const PixelGrid& grid, ByteOffset row, const Rules& rules,
                      ByteOffset known_first, ByteOffset known_end) {
    const ByteOffset size = static_cast<ByteOffset>(bytes.size());
    auto at = [&](ByteOffset k) { return grid.base + k * grid.pixel_bytes; };
    if (at(row) < 0 || at(row + grid.period_px) + grid.pixel_bytes > size) return false;
    for (ByteOffset k = row; k + 1 < row + grid.period_px; ++k) {
        if (!rules.same(at(k), at(row))) return false;
    }
    const ByteOffset step = std::max<ByteOffset>(1, (known_end - known_first) / 512);
    long same = 0;
    long looked = 0;
    for (ByteOffset k = known_first; k < known_end && at(k) + grid.pixel_bytes <= size;
         k += step, ++looked) {
        same += rules.same(at(k), at(row));
    }
    return same * 50 < looked;
}

// Whether the row from `row` may be one that foreign_flat_row finds: not
// where it finds none (at the file's ends), nor when its first, middle and
// last but one pixels are not all the same.
template <typename Rules>
bool may_be_flat(FileBytes bytes, const PixelGrid& grid, ByteOffset row, const Rules& rules) {
    const ByteOffset size = static_cast<ByteOffset>(bytes.size());
    auto at = [&](ByteOffset k) { return grid.base + k * grid.pixel_bytes; };
    const ByteOffset period = grid.period_px;
    if (at(row) < 0 || at(row + period) + grid.pixel_bytes > size) return false;
    return period < 2 ||
           (rules.same(at(row + period / 2), at(row)) && rules.same(at(row + period - 2), at(row)));
}

// The most rows of one colour that a picture's own band across it is taken
// to hold.
inline constexpr int longest_flat_band_rows = 24;

// The first row after the band of flat rows from `row` (those that
// foreign_flat_row finds) when it and the row after it line up with their
// next rows as the picture's do, and are no flat rows themselves; -1 when
// the band is longer than a picture's own or is followed by other data.
template <typename Rules>
ByteOffset row_after_flat_band(FileBytes bytes, const PixelGrid& grid, ByteOffset row,
                               const Rules& rules, ByteOffset known_first, ByteOffset known_end,
                               ByteOffset pixels, double inside_rate) {
    const ByteOffset period = grid.period_px;
    int band = 0;
    while (row + 3 * period <= pixels &&
           foreign_flat_row(bytes, grid, row, rules, known_first, known_end)) {
        if (++band > longest_flat_band_rows) return -1;
        row += period;
    }
    if (row + 3 * period > pixels) return -1;
    for (ByteOffset next : {row, row + period}) {
        if (foreign_flat_row(bytes, grid, next, rules, known_first, known_end) ||
            !row_continues(bytes, grid, next, rules, inside_rate)) {
            return -1;
        }
    }
    return row;
}

// Rows of a picture can be unlike the next at a sharp edge across it; up to
// this many such rows in a row do not end the picture when a row after
// them is alike again.
inline constexpr int tolerated_unlike_rows = 4;

// Whether the row from `row` of an indexed picture reads as text (told from
// some 64 of its bytes): no row of a picture, nor are the rows beyond it.
inline bool text_row(FileBytes bytes, const PixelGrid& grid, ByteOffset row) {
    return grid.pixel_bytes == 1 && grid.period_px >= 32 &&
           reads_as_text(bytes, grid.base + row, grid.base + row + grid.period_px,
                         std::max(1, grid.period_px / 64));
}

// The picture's first row once the rows above `first` that line up with
// their neighbours are taken in (a sky of one colour repeats at every
// period and shows no peak), past up to tolerated_unlike_rows unlike ones
// in a row; past an unlike row, a flat one continues the picture only in a
// value of its own, and an unlike flat row of a value not its own ends it.
// (While rows go on, they are asked two at a time: when the upper one lines
// up and neither it nor the one between may be such a flat row, the one
// between makes no difference and is not asked; when one may be, the row
// between is asked first, as the cheaper question.)
template <typename Rules>
ByteOffset first_row_grown(FileBytes bytes, const PixelGrid& grid, ByteOffset first,
                           ByteOffset last, const Rules& rules, double inside_rate) {
    const ByteOffset period = grid.period_px;
    auto continues = [&](ByteOffset row) {
        return row_continues(bytes, grid, row, rules, inside_rate, true);
    };
    auto foreign = [&](ByteOffset row) {
        return foreign_flat_row(bytes, grid, row, rules, first, last + period);
    };
    for (int unlike = 0; first - period >= 0 && unlike <= tolerated_unlike_rows;) {
        if (unlike == 0 && first - 2 * period >= 0) {
            const ByteOffset one_up = first - period;
            const ByteOffset two_up = first - 2 * period;
            // (Text ends the growing at the row it is in.)
            if (text_row(bytes, grid, one_up)) break;
            if (text_row(bytes, grid, two_up)) {
                if (continues(one_up)) first = one_up;
                break;
            }
            if (continues(two_up)) {
                // (Padding that does not line up with the first row ends
                // the picture whether the row above it is padding too or
                // other data that lines up with the padding.)
                const bool two_flat = may_be_flat(bytes, grid, two_up, rules);
                const bool one_flat = may_be_flat(bytes, grid, one_up, rules);
                if ((two_flat || one_flat) && !continues(one_up) &&
                    ((two_flat && foreign(two_up)) || (one_flat && foreign(one_up))))
                    break;
                first = two_up;
            } else if (continues(one_up)) {
                first = one_up;
                unlike = 1;  // the row above it
            } else {
                if (foreign(two_up)) break;
                unlike = 2;
            }
            continue;
        }
        const ByteOffset row = first - period * (unlike + 1);
        if (row < 0 || text_row(bytes, grid, row)) break;
        if (unlike > 0 && foreign(row)) break;
        if (continues(row)) {
            first = row;
            unlike = 0;
        } else {
            ++unlike;
        }
    }
    return first;
}

// The picture's last row once the rows below `last` that line up with
// their neighbours are taken in, as first_row_grown does upwards; past an
// unlike row, one before a flat row of a value of its own is taken in only
// when that band of one colour across the picture (a black strip under it,
// the ground of a caption) is followed by more of its rows, and not when
// by other data (padding). Taking in a row vouches for the row below it
// too. (Two rows at a time as well.)
template <typename Rules>
ByteOffset last_row_grown(FileBytes bytes, const PixelGrid& grid, ByteOffset first, ByteOffset last,
                          ByteOffset pixels, const Rules& rules, double inside_rate) {
    const ByteOffset period = grid.period_px;
    auto continues = [&](ByteOffset row) {
        return row_continues(bytes, grid, row, rules, inside_rate);
    };
    auto foreign = [&](ByteOffset row) {
        return foreign_flat_row(bytes, grid, row, rules, first, last + period);
    };
    // The rows after the band from `row` taken in; false when there are
    // none.
    auto past_band = [&](ByteOffset row) {
        const ByteOffset resumed =
            row_after_flat_band(bytes, grid, row, rules, first, last + period, pixels, inside_rate);
        if (resumed < 0) return false;
        last = resumed;
        return true;
    };
    for (int unlike = 0; unlike <= tolerated_unlike_rows;) {
        if (unlike == 0 && last + 4 * period <= pixels) {
            const ByteOffset one_down = last + period;
            const ByteOffset two_down = last + 2 * period;
            if (text_row(bytes, grid, one_down)) break;
            if (text_row(bytes, grid, two_down)) {
                if (continues(one_down)) last = one_down;
                break;
            }
            if (continues(two_down)) {
                const ByteOffset below = two_down + period;
                if (!may_be_flat(bytes, grid, below, rules) || continues(one_down) ||
                    !foreign(below)) {
                    last = two_down;
                    continue;
                }
            } else if (continues(one_down)) {
                last = one_down;
                unlike = 1;  // the row below it
                continue;
            } else if (!foreign(two_down + period)) {
                unlike = 2;
                continue;
            }
            if (!past_band(two_down + period)) break;
            continue;
        }
        const ByteOffset row = last + period * (unlike + 1);
        if (row + 2 * period > pixels || text_row(bytes, grid, row)) break;
        if (unlike > 0 && foreign(row + period)) {
            if (!past_band(row + period)) break;
            unlike = 0;
            continue;
        }
        if (continues(row)) {
            last = row;
            unlike = 0;
        } else {
            ++unlike;
        }
    }
    return last;
}

}  // namespace bounds_detail

// The picture around the stretch from `around_first` to `around_last`
// (byte offsets where its rows are known to repeat), looking up to `reach`
// bytes beyond each for its first and last row.
template <typename Rules>
RowSpan find_row_span(FileBytes bytes, const PixelGrid& grid, ByteOffset around_first,
                      ByteOffset around_last, ByteOffset reach, const Rules& rules) {
    using bounds_detail::AlikeRun;
    using bounds_detail::first_row_grown;
    using bounds_detail::last_row_grown;
    using bounds_detail::Neighbours;
    using bounds_detail::row_continues;
    const auto& alike = rules.alike;
    const ByteOffset period = grid.period_px;
    const ByteOffset pixels =
        (static_cast<ByteOffset>(bytes.size()) - grid.base) / grid.pixel_bytes;
    const ByteOffset inside_length = std::max<ByteOffset>(2 * period, 128);
    auto to_pixel = [&](ByteOffset offset) {
        return std::clamp<ByteOffset>((offset - grid.base) / grid.pixel_bytes, 0, pixels);
    };
    ByteOffset first = to_pixel(around_first);
    ByteOffset last = std::max(first, to_pixel(around_last));

    // How alike rows are inside, from the stretch known to repeat (two
    // thousand of its pixels tell that as well as all of them).
    const ByteOffset core_end = std::max(last, first + inside_length);
    const ByteOffset core_step = std::max<ByteOffset>(1, (core_end - first) / 2048);
    const ByteOffset size = static_cast<ByteOffset>(bytes.size());
    long core_alike = 0;
    long core_looked = 0;
    for (ByteOffset k = first; k < core_end; k += core_step, ++core_looked) {
        const ByteOffset at = grid.base + k * grid.pixel_bytes;
        const ByteOffset below = at + period * grid.pixel_bytes;
        core_alike += at >= 0 && below + grid.pixel_bytes <= size && alike(at, below);
    }
    const double inside_rate =
        std::max(0.05, static_cast<double>(core_alike) /
                           static_cast<double>(std::max<long>(1, core_looked)));
    const double threshold = inside_rate / 2;

    // The stretch may begin or end in other data: a sample window that
    // agreed may have held only part of the picture. Rows at its ends that
    // do not line up with their neighbours are taken off, up to `reach`.
    for (ByteOffset trimmed = 0; trimmed + period <= reach && last - first > 2 * period &&
                                 !row_continues(bytes, grid, first, rules, inside_rate);
         trimmed += period) {
        first += period;
    }
    for (ByteOffset trimmed = 0; trimmed + period <= reach && last - first > 2 * period &&
                                 !row_continues(bytes, grid, last - period, rules, inside_rate);
         trimmed += period) {
        last -= period;
    }

    first = first_row_grown(bytes, grid, first, last, rules, inside_rate);
    last = last_row_grown(bytes, grid, first, last, pixels, rules, inside_rate);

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
        const double score = threshold * static_cast<double>(before) -
                             start_run.alike_in(x - before, x) + start_run.alike_in(x, x + after) -
                             threshold * static_cast<double>(after);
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
    const ByteOffset fine_from = std::max<ByteOffset>(0, rough_first - period);
    const ByteOffset fine_to = std::min(pixels, rough_first + inside_length);
    const AlikeRun fine_run(bytes, grid, fine_from, fine_to, alike, Neighbours::below_and_right);
    const double both_rate =
        std::max(0.02, fine_run.alike_in(rough_first, fine_to) /
                           static_cast<double>(std::max<ByteOffset>(1, fine_to - rough_first)));
    const double fine_threshold = both_rate / 2;
    ByteOffset best_first = rough_first;
    best_score = -1e300;
    for (ByteOffset x = std::max(fine_from, rough_first - fine_reach_px);
         x <= std::min(fine_to, rough_first + fine_reach_px); ++x) {
        const double score = fine_threshold * static_cast<double>(x - fine_from) -
                             fine_run.alike_in(fine_from, x) + fine_run.alike_in(x, fine_to) -
                             fine_threshold * static_cast<double>(fine_to - x);
        if (score > best_score) {
            best_score = score;
            best_first = x;
        }
    }

    // The last row: pixels alike the row below up to it, and then a row's
    // worth that are not.
    const ByteOffset last_row_limit = std::max(best_first, pixels - period);
    const ByteOffset last_low = std::clamp<ByteOffset>(last - period, best_first, last_row_limit);
    const ByteOffset last_high =
        std::clamp<ByteOffset>(last + 2 * period, last_low, last_row_limit);
    const ByteOffset end_from = std::max<ByteOffset>(best_first, last_low - inside_length);
    const AlikeRun end_run(bytes, grid, end_from, last_high + period, alike);
    ByteOffset best_last = last_low;
    best_score = -1e300;
    for (ByteOffset x = last_low; x <= last_high; ++x) {
        const ByteOffset before = std::min(inside_length, x - end_from);
        const double score =
            end_run.alike_in(x - before, x) - threshold * static_cast<double>(before) +
            threshold * static_cast<double>(period) - end_run.alike_in(x, x + period);
        if (score > best_score) {
            best_score = score;
            best_last = x;
        }
    }
    // The end to the byte, as the start: pixels alike the pixel above and
    // the one to the left up to it, seldom after it.
    const ByteOffset rough_end = best_last + period;
    const ByteOffset end_fine_from = std::max(best_first + 1, rough_end - inside_length);
    const ByteOffset end_fine_to = std::min(pixels, rough_end + period);
    const AlikeRun end_fine(bytes, grid, end_fine_from, end_fine_to, alike,
                            Neighbours::above_and_left);
    const double end_rate =
        std::max(0.02, end_fine.alike_in(end_fine_from, rough_end) /
                           static_cast<double>(std::max<ByteOffset>(1, rough_end - end_fine_from)));
    const double end_threshold = end_rate / 2;
    ByteOffset best_end = rough_end;
    best_score = -1e300;
    for (ByteOffset y = std::max(end_fine_from, rough_end - fine_reach_px);
         y <= std::min(end_fine_to, rough_end + fine_reach_px); ++y) {
        const double score = end_fine.alike_in(end_fine_from, y) -
                             end_threshold * static_cast<double>(y - end_fine_from) +
                             end_threshold * static_cast<double>(end_fine_to - y) -
                             end_fine.alike_in(y, end_fine_to);
        if (score > best_score) {
            best_score = score;
            best_end = y;
        }
    }

    RowSpan span;
    span.header = grid.base + best_first * grid.pixel_bytes;
    span.end = grid.base + best_end * grid.pixel_bytes;
    const double rows = static_cast<double>(best_last - best_first) / static_cast<double>(period);
    ByteOffset height = std::lround(rows) + 1;
    // Whole rows only, inside the file.
    height = std::min(height, (pixels - best_first) / period);
    span.height_px = static_cast<int>(std::max<ByteOffset>(0, height));
    return span;
}
