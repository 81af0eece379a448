#include "common/numbers.h"

#include <cmath>

#include "common/failure.h"

float store_single(Working value, std::source_location site) {
    float stored = static_cast<float>(value);
    if (std::isinf(stored) && !std::isinf(value)) raise_error(ErrorNumber::overflow, site);
    return stored;
}

Working store_counter(Working value, std::source_location site) {
    if (std::fabs(value) <= exact_single_limit) return store_single(value, site);
    if (std::fabs(value) > std::numeric_limits<float>::max()) raise_error(ErrorNumber::overflow, site);
    return value;
}

namespace {

template <typename Integer>
Integer round_to(Working value, std::source_location site) {
    // rintl rounds in the current mode, which is to nearest, ties to even.
    // (nearbyintl would keep the inexact flag clear, which nothing reads,
    // at the price of saving the FPU state: some 25 times slower.)
    Working rounded = std::rint(value);
    if (!(rounded >= static_cast<Working>(std::numeric_limits<Integer>::min()) &&
          rounded <= static_cast<Working>(std::numeric_limits<Integer>::max()))) {
        raise_error(ErrorNumber::overflow, site);
    }
    return static_cast<Integer>(rounded);
}

}  // namespace

std::int32_t to_int32(Working value, std::source_location site) {
    return round_to<std::int32_t>(value, site);
}

std::int16_t to_int16(Working value, std::source_location site) {
    return round_to<std::int16_t>(value, site);
}

Working divide(Working dividend, Working divisor, std::source_location site) {
    if (divisor == 0) raise_error(ErrorNumber::division_by_zero, site);
    return dividend / divisor;
}
