#include "zorvanik-find/picture_overlaps.h"

#include <algorithm>
#include <cstdlib>

#include "zorvanik-find/colour_space.h"
#include "zorvanik-find/picture_fit.h"

namespace {

// Pixel pairs sampled to tell how clearly rows line up over a stretch.
constexpr int coherence_pairs = 192;
// A candidate scoring at least this is a likely picture.
constexpr double likely_score = 0.25;
// A candidate that loses more than one in this many of its rows to better
// ones is placed after the others.
constexpr int cut_short_share = 8;

// How clearly a candidate's rows line up over the whole rows of it that
// lie in [first, end): the coherence of those rows alone.
double coherence_over(FileBytes bytes, const Candidate& picture, ByteOffset first, ByteOffset end) {
    const ByteOffset row = static_cast<ByteOffset>(picture.width_px) * picture.bytes_per_pixel();
    const ByteOffset skipped = std::max<ByteOffset>(0, (first - picture.header + row - 1) / row);
    Candidate part = picture;
    part.header = picture.header + skipped * row;
    part.height_px = static_cast<int>(
        std::min<ByteOffset>(picture.height_px - skipped, (end - part.header) / row));
    if (part.height_px < 2) return -1;
    const PixelPairs pairs = sample_pixel_pairs(bytes, part, coherence_pairs);
    const Fit fit =
        picture.kind == PictureKind::direct
            ? fit_direct(pairs)
            : fit_through_palette(pairs, packed_palette_at(bytes, picture.palette_offset));
    return fit.coherent;
}

// Whether the bytes that a better candidate shares with a likely picture at
// its start or end are rather that picture's rows: a picture grown past its
// last row into a picture of another width finds rows there that line up,
// but less clearly than that picture's own do. If so, the better one gives
// up those rows.
bool yield_shared_rows(FileBytes bytes, Candidate& better, const Candidate& other) {
    const ByteOffset first = std::max(other.header, better.header);
    const ByteOffset end = std::min(other.end(), better.end());
    const ByteOffset better_row =
        static_cast<ByteOffset>(better.width_px) * better.bytes_per_pixel();
    const ByteOffset other_row = static_cast<ByteOffset>(other.width_px) * other.bytes_per_pixel();
    if (other.score < likely_score || other.kind != better.kind ||
        std::abs(better_row - other_row) <= 4)
        return false;
    if (end - first < 2 * std::max(better_row, other_row) ||
        (end - first) * 2 > better.byte_count())
        return false;
    // Only at the better one's start or end, where it may have grown.
    const bool at_end = other.header > better.header && other.end() >= better.end() - better_row;
    const bool at_start = other.header <= better.header && other.end() < better.end();
    if (!at_end && !at_start) return false;
    const double own = coherence_over(bytes, other, first, end);
    const double grown = coherence_over(bytes, better, first, end);
    if (own < 0.5 || own <= grown + 0.2) return false;
    if (at_end) {
        better.height_px = static_cast<int>((other.header - better.header) / better_row);
    } else {
        const ByteOffset rows = (other.end() - better.header + better_row - 1) / better_row;
        better.header += rows * better_row;
        better.height_px -= static_cast<int>(rows);
    }
    return true;
}

// Whether a candidate holds a better one whole, as more rows of the same
// picture (the same kind, width and palette; the piece's rows may start at
// another column), and looks nearly as good over all of them: the better
// one is a piece of it, found from a window inside it.
bool holds_as_well(const Candidate& whole, const Candidate& piece) {
    constexpr double nearly_as_good = 0.95;
    return whole.kind == piece.kind && whole.width_px == piece.width_px &&
           whole.palette_offset == piece.palette_offset && whole.header <= piece.header &&
           piece.end() <= whole.end() && whole.byte_count() > piece.byte_count() &&
           (piece.header - whole.header) % whole.bytes_per_pixel() == 0 &&
           whole.score >= nearly_as_good * piece.score;
}

// Whether a candidate holds a better, likely picture of another row length
// inside it, with rows of its own before and after it: no picture holds
// another, so its rows were read on across that picture from the data on
// either side (a row length that smooth or banded data fits about as well
// as any), and what it holds beyond that picture is left to the candidates
// found there.
bool reads_across(const Candidate& candidate, const Candidate& better) {
    const ByteOffset row =
        static_cast<ByteOffset>(candidate.width_px) * candidate.bytes_per_pixel();
    const ByteOffset better_row =
        static_cast<ByteOffset>(better.width_px) * better.bytes_per_pixel();
    return better.score >= likely_score && row != better_row && better.header > candidate.header &&
           better.end() < candidate.end();
}

}  // namespace

std::vector<Candidate> one_line_a_picture(FileBytes bytes, const std::vector<Candidate>& ranked,
                                          int smallest_height_px, int smallest_picture_px) {
    std::vector<Candidate> kept;
    // A candidate that better ones have taken many of its rows from was
    // scored much over rows it no longer holds (colour words read on from
    // a direct-colour picture into the indexed one before it score as the
    // direct-colour picture does), and its score says little of what is
    // left: it is placed again once all the others are, hides none of
    // them, and is listed after them.
    std::vector<Candidate> cut_short;
    auto place = [&](Candidate candidate, bool first_time) {
        const int ranked_height = candidate.height_px;
        bool shadowed = false;
        for (Candidate& better : kept) {
            ByteOffset shared =
                std::min(candidate.end(), better.end()) - std::max(candidate.header, better.header);
            if (shared <= 0) continue;
            if (holds_as_well(candidate, better)) {
                better = candidate;
                shadowed = true;
                break;
            }
            if (yield_shared_rows(bytes, better, candidate)) {
                shared = std::min(candidate.end(), better.end()) -
                         std::max(candidate.header, better.header);
                if (shared <= 0) continue;
            }
            if (shared * 2 > candidate.byte_count()) {
                shadowed = true;
                break;
            }
            if (reads_across(candidate, better)) {
                shadowed = true;
                break;
            }
            const ByteOffset row_bytes =
                static_cast<ByteOffset>(candidate.width_px) * candidate.bytes_per_pixel();
            if (better.header <= candidate.header) {
                const ByteOffset rows =
                    (better.end() - candidate.header + row_bytes - 1) / row_bytes;
                candidate.header += rows * row_bytes;
                candidate.height_px -= static_cast<int>(rows);
            } else if (better.end() >= candidate.end()) {
                candidate.height_px =
                    static_cast<int>((better.header - candidate.header) / row_bytes);
            }
        }
        if (shadowed || candidate.height_px < smallest_height_px ||
            candidate.width_px * candidate.height_px < smallest_picture_px) {
            return;
        }
        if (first_time && (ranked_height - candidate.height_px) * cut_short_share > ranked_height) {
            cut_short.push_back(candidate);
            return;
        }
        kept.push_back(candidate);
    };
    for (const Candidate& candidate : ranked) place(candidate, true);
    for (const Candidate& candidate : cut_short) place(candidate, false);
    return kept;
}
