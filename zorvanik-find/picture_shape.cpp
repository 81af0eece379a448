#include "zorvanik-find/picture_shape.h"

#include <cmath>

namespace {

// A narrow picture this many times taller than wide is rare; tables read at
// their record size are often a hundred times and more.
constexpr double tallest_ratio = 48;
constexpr int narrow_width_px = 16;
// A reading only this few rows tall has too few rows to tell that they line
// up at its row length rather than by chance: its score is weighed down by
// short_weight.
constexpr int fewest_telling_rows = 8;
constexpr double short_weight = 0.5;

}  // namespace

double shape_plausibility(const Candidate& candidate) {
    if (candidate.height_px < fewest_telling_rows) return short_weight;
    if (candidate.width_px <= 0 || candidate.width_px > narrow_width_px) return 1;
    const double ratio = static_cast<double>(candidate.height_px) / candidate.width_px;
    return ratio > tallest_ratio ? std::pow(tallest_ratio / ratio, 2) : 1;
}
