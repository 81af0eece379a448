/*
 * Range and zero checks between extended-precision arithmetic and stored values; a failed check
 * raises its error at the caller's site.
 */
#include "common/numbers.h"

#include <cmath>

#include "common/failure.h"

float store_single(Working value, std::source_location site) {
    float stored = static_cast<float>(value);
    // An infinity that comes in passes through; only a finite value that narrowing made infinite
    // overflows.
    if (std::isinf(stored) && !std::isinf(value)) raise_error(ErrorNumber::overflow, site);
    return stored;
}

Working store_counter(Working value, std::source_location site) {
    if (std::fabs(value) <= exact_single_limit) return store_single(value, site);
    if (std::fabs(value) > std::numeric_limits<float>::max())
        raise_error(ErrorNumber::overflow, site);
    return value;
}

void raise_overflow(std::source_location site) { raise_error(ErrorNumber::overflow, site); }

Working divide(Working dividend, Working divisor, std::source_location site) {
    if (divisor == 0) raise_error(ErrorNumber::division_by_zero, site);
    return dividend / divisor;
}
