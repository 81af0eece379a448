#pragma once

#include <cstdint>
#include <limits>
#include <source_location>

// The numeric conventions of the suite: tool values are stored in single
// precision; arithmetic on them runs in the x87 extended format (64-bit
// significand), rounded to nearest, ties to even; a value used as an
// integer is rounded to nearest, ties to even, and must fit its type.
using Working = long double;
static_assert(std::numeric_limits<Working>::digits == 64,
              "working precision needs the extended format with a 64-bit significand");
static_assert(std::numeric_limits<float>::is_iec559 && std::numeric_limits<double>::is_iec559);

// Rounds a result to single precision for storing; 6 "Overflow" when it
// leaves the single range.
float store_single(Working value, std::source_location site = std::source_location::current());

// Stores a position counter: in single precision while its magnitude is at
// most 2^24, where every whole number is exact in single precision; exactly
// beyond, where single precision could no longer step by one byte.
Working store_counter(Working value, std::source_location site = std::source_location::current());

// 6 "Overflow", raised at `site`.
[[noreturn]] void raise_overflow(std::source_location site);

namespace number_rounding {

// Rounds in the x87 control word's mode, which no part of the suite
// changes from its default: to nearest, ties to even. One fistp into 64
// bits; a value beyond 64 bits, an infinity and a NaN give the integer
// indefinite, -2^63, which every range check refuses. Inline, because a
// converter rounds six positions a pixel.
inline std::int64_t round_to_int64(Working value) {
    std::int64_t rounded;
    asm("fistpll %0" : "=m"(rounded) : "t"(value) : "st");
    return rounded;
}

template <typename Integer>
Integer round_to(Working value, std::source_location site) {
    const std::int64_t rounded = round_to_int64(value);
    if (rounded < std::numeric_limits<Integer>::min() ||
        rounded > std::numeric_limits<Integer>::max()) {
        raise_overflow(site);
    }
    return static_cast<Integer>(rounded);
}

}  // namespace number_rounding

// Round to the nearest integer, ties to even; 6 "Overflow" outside the type.
inline std::int32_t to_int32(Working value,
                             std::source_location site = std::source_location::current()) {
    return number_rounding::round_to<std::int32_t>(value, site);
}
inline std::int16_t to_int16(Working value,
                             std::source_location site = std::source_location::current()) {
    return number_rounding::round_to<std::int16_t>(value, site);
}

// Division in the working precision; 11 "Division by zero" for a zero divisor.
Working divide(Working dividend, Working divisor,
               std::source_location site = std::source_location::current());

// The largest magnitude that single precision stores every whole number of.
inline constexpr Working exact_single_limit = 16777216.0L;
