#include "zorvanik-find/finder.h"

#include <algorithm>
#include <cmath>

#include "zorvanik-find/colour_space.h"
#include "zorvanik-find/palette_scan.h"
#include "zorvanik-find/period_scan.h"
#include "zorvanik-find/picture_bounds.h"
#include "zorvanik-find/picture_fit.h"

namespace {

constexpr int palette_candidate_limit = 1024;
constexpr int quick_pairs = 384;
constexpr int full_pairs = 4096;
constexpr int smallest_height_px = 4;
constexpr int smallest_picture_px = 256;

// Larger pictures are likelier real: a few hundred bytes can line up by
// chance, tens of thousands hardly.
double size_weight(const Candidate& picture) {
    const double pixels = static_cast<double>(picture.width_px) * picture.height_px;
    return 1.0 - std::exp(-pixels / 3000.0);
}

bool overlaps(ByteOffset a_first, ByteOffset a_end, ByteOffset b_first, ByteOffset b_end) {
    return a_first < b_end && b_first < a_end;
}

bool index_alike(std::uint8_t a, std::uint8_t b) { return std::abs(a - b) <= 2; }

struct PaletteChoice {
    ByteOffset offset = -1;
    Fit fit;
    double plausibility = 0;
};

double choice_value(const Fit& fit, double plausibility) { return fit.natural + 0.05 * plausibility; }

PaletteChoice choose_palette(FileBytes bytes, const Candidate& picture, const std::vector<PaletteCandidate>& palettes) {
    const PixelPairs quick = sample_pixel_pairs(bytes, picture, quick_pairs);
    const PixelPairs full = sample_pixel_pairs(bytes, picture, full_pairs);
    const int needed = full.largest_index + 1;
    const ByteOffset size = static_cast<ByteOffset>(bytes.size());

    struct Tried {
        double natural;
        ByteOffset offset;
    };
    std::vector<Tried> tried;
    for (const PaletteCandidate& palette : palettes) {
        if (palette.filled_entries < needed) continue;
        if (overlaps(palette.offset, palette.offset + 2 * needed, picture.header, picture.end())) continue;
        const Fit fit = fit_through_palette(quick, palette_levels_at(bytes, palette.offset));
        tried.push_back({fit.natural + 0.05 * palette.plausibility, palette.offset});
    }
    std::sort(tried.begin(), tried.end(), [](const Tried& a, const Tried& b) { return a.natural > b.natural; });
    if (tried.size() > 6) tried.resize(6);

    PaletteChoice best;
    double best_value = -1;
    std::vector<ByteOffset> looked;
    for (const Tried& start : tried) {
        for (ByteOffset offset = start.offset - 8; offset <= start.offset + 8; ++offset) {
            if (offset < 0 || offset + 2 * needed > size) continue;
            if (std::find(looked.begin(), looked.end(), offset) != looked.end()) continue;
            looked.push_back(offset);
            if (overlaps(offset, offset + 2 * needed, picture.header, picture.end())) continue;
            const PaletteTraits used = measure_palette(bytes, offset, needed);
            if (used.top_bit_set != 0) continue;
            const int filled = needed <= 16 ? 16 : needed <= 64 ? 64 : 256;
            const double plausibility = palette_plausibility(measure_palette(bytes, offset, std::max(filled, 16)));
            const Fit fit = fit_through_palette(full, palette_levels_at(bytes, offset));
            const double value = choice_value(fit, plausibility);
            if (value > best_value) {
                best_value = value;
                best = {offset, fit, plausibility};
            }
        }
    }
    return best;
}

// The indexed picture that a region of repeating bytes holds, if any.
bool indexed_picture_of(FileBytes bytes, const PeriodicRegion& region, const PeriodScanSettings& settings,
                        const std::vector<PaletteCandidate>& palettes, Candidate& picture) {
    const ByteOffset window_end = region.last + settings.window_pixels;
    const int width = best_period_over(bytes, region.first, window_end + region.period_bytes, Likeness::index, 32);
    const PixelGrid grid{0, 1, width};
    const ByteOffset reach = settings.window_stride_bytes + settings.window_pixels;
    const RowSpan rows = find_row_span(bytes, grid, region.first, window_end, reach,
                                       [&](ByteOffset a, ByteOffset b) {
                                           return index_alike(bytes[static_cast<std::size_t>(a)],
                                                              bytes[static_cast<std::size_t>(b)]);
                                       });
    picture = {PictureKind::indexed, -1, rows.header, width, rows.height_px, 0};
    if (picture.height_px < smallest_height_px || picture.width_px * picture.height_px < smallest_picture_px) {
        return false;
    }
    PaletteChoice choice = choose_palette(bytes, picture, palettes);
    if (choice.offset < 0) return false;

    // The rows once more, now by colour: neighbouring indices need not be
    // like colours, and unlike indices may be.
    const PaletteLevels palette = palette_levels_at(bytes, choice.offset);
    const ByteOffset last_row = picture.header + static_cast<ByteOffset>(picture.height_px - 1) * width;
    const RowSpan by_colour = find_row_span(
        bytes, grid, picture.header, last_row, std::max<ByteOffset>(64, width), [&](ByteOffset a, ByteOffset b) {
            return colour_distance(palette[bytes[static_cast<std::size_t>(a)]],
                                   palette[bytes[static_cast<std::size_t>(b)]]) <= 6;
        });
    if (by_colour.header != picture.header || by_colour.height_px != picture.height_px) {
        Candidate refined = picture;
        refined.header = by_colour.header;
        refined.height_px = by_colour.height_px;
        if (refined.height_px >= smallest_height_px) {
            picture = refined;
            const PixelPairs full = sample_pixel_pairs(bytes, picture, full_pairs);
            choice.fit = fit_through_palette(full, palette);
        }
    }
    picture.palette_offset = choice.offset;
    picture.score = size_weight(picture) *
                    (0.4 * choice.fit.coherent + 0.4 * choice.fit.natural + 0.2 * choice.plausibility);
    return true;
}

// The direct-colour picture that a region of repeating bytes holds, if its
// high bytes all have bit 15 clear.
bool direct_picture_of(FileBytes bytes, const PeriodicRegion& region, const PeriodScanSettings& settings,
                       Candidate& picture) {
    if (region.period_bytes % 2 != 0 || region.period_bytes < 2 * smallest_width_px) return false;
    const ByteOffset window_end = region.last + settings.window_pixels;
    unsigned set[2] = {0, 0};
    const ByteOffset end = std::min<ByteOffset>(window_end + region.period_bytes, bytes.size());
    for (ByteOffset at = region.first; at < end; ++at) set[at & 1] += bytes[static_cast<std::size_t>(at)] >> 7;
    int parity = -1;
    if (set[0] == 0 && set[1] != 0) parity = 0;
    if (set[1] == 0 && set[0] != 0) parity = 1;
    if (parity < 0) return false;

    const ByteOffset base = parity;
    int width = region.period_bytes / 2;
    // The width to the pixel, by colour, around the period the bytes gave.
    {
        std::vector<int> counts;
        long best_total = -1;
        int best_width = width;
        const int low = std::max(smallest_width_px, width - 2);
        const int high = std::min(largest_width_px, width + 2);
        std::vector<long> totals(static_cast<std::size_t>(high) + 1, 0);
        const ByteOffset span = std::max<ByteOffset>(0, window_end - region.first);
        for (int sample = 0; sample < 16; ++sample) {
            ByteOffset at = region.first + span * sample / 16;
            at += (at - base) & 1;
            count_alike_at_periods(bytes, at, 256, Likeness::colour, low, high, counts);
            for (int w = low; w <= high; ++w) totals[w] += counts[w];
        }
        for (int w = low; w <= high; ++w) {
            if (totals[w] > best_total) {
                best_total = totals[w];
                best_width = w;
            }
        }
        width = best_width;
    }
    const PixelGrid grid{base, 2, width};
    const ByteOffset reach = settings.window_stride_bytes + settings.window_pixels;
    const RowSpan rows = find_row_span(bytes, grid, region.first, window_end, reach, [&](ByteOffset a, ByteOffset b) {
        return word_distance(word_at(bytes, static_cast<std::size_t>(a)), word_at(bytes, static_cast<std::size_t>(b))) <=
               6;
    });
    picture = {PictureKind::direct, -1, rows.header, width, rows.height_px, 0};
    if (picture.height_px < smallest_height_px || picture.width_px * picture.height_px < smallest_picture_px) {
        return false;
    }
    const Fit fit = fit_direct(sample_pixel_pairs(bytes, picture, full_pairs));
    picture.score = size_weight(picture) * (0.45 * fit.coherent + 0.45 * fit.natural + 0.1);
    return true;
}

}  // namespace

std::vector<Candidate> find_pictures(FileBytes bytes, const ScanProgress& report) {
    PassProgress progress(report, bytes.size());
    progress.begin_pass(0.35);
    const std::vector<PaletteCandidate> palettes = find_palette_candidates(bytes, palette_candidate_limit, progress);
    progress.begin_pass(0.55);
    const PeriodScanSettings settings;
    const std::vector<PeriodicRegion> regions = find_byte_periodic_regions(bytes, settings, progress);
    progress.begin_pass(0.10);

    std::vector<Candidate> found;
    std::size_t done = 0;
    for (const PeriodicRegion& region : regions) {
        progress.report(done++, regions.size());
        Candidate picture;
        if (region.period_bytes <= largest_width_px && indexed_picture_of(bytes, region, settings, palettes, picture)) {
            found.push_back(picture);
        }
        if (direct_picture_of(bytes, region, settings, picture)) found.push_back(picture);
    }
    progress.report(1, 1);

    std::stable_sort(found.begin(), found.end(),
                     [](const Candidate& a, const Candidate& b) { return a.score > b.score; });
    // One picture, one line: a candidate mostly inside a better one is the
    // same bytes read another way.
    std::vector<Candidate> kept;
    for (const Candidate& candidate : found) {
        bool shadowed = false;
        for (const Candidate& better : kept) {
            const ByteOffset shared =
                std::min(candidate.end(), better.end()) - std::max(candidate.header, better.header);
            if (shared * 2 > candidate.byte_count()) {
                shadowed = true;
                break;
            }
        }
        if (!shadowed) kept.push_back(candidate);
    }
    return kept;
}
