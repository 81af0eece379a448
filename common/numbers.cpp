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

// Rounds in the x87 control word's mode, which no part of the suite
// changes from its default: to nearest, ties to even. One fistp into 64
// bits; a value beyond 64 bits, an infinity and a NaN give the integer
// indefinite, -2^63, which every range check below refuses.
inline std::int64_t round_to_int64(Working value) {
    std::int64_t rounded;
    asm("fistpll %0" : "=m"(rounded) : "t"(value) : "st");
    return rounded;
}

template <typename Integer>
Integer round_to(Working value, std::source_location site) {
    const std::int64_t rounded = round_to_int64(value);
    if (rounded < std::numeric_limits<Integer>::min() || rounded > std::numeric_limits<Integer>::max()) {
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
