#include "zorvanik-find/picture_shape.h"

#include <cmath>

namespace {

// A narrow picture this many times taller than wide is rare; tables read at
// their record size are often a hundred times and more.
constexpr double tallest_ratio = 48;
constexpr int narrow_width_px = 16;

}  // namespace

double shape_plausibility(const Candidate& candidate) {
    if (candidate.width_px <= 0 || candidate.width_px > narrow_width_px) return 1;
    const double ratio = static_cast<double>(candidate.height_px) / candidate.width_px;
    return ratio > tallest_ratio ? std::pow(tallest_ratio / ratio, 2) : 1;
}
