/*
 * Checks to_int32 and to_int16 in two ways: against a table of edge values with hand-written
 * results, and against a reference built on std::nearbyint over seeded random values. The fixture
 * installs a failure handler for the length of each test, and error_of then hands back the error
 * number that a conversion raised, or nothing. A conversion must therefore either give the rounded
 * value or raise overflow, and both outcomes are compared.
 */
#include "common/numbers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <random>

#include "support/raised_error.h"

namespace {

class Numbers : public ::testing::Test {
  protected:
    // set_failure_handler returns the handler it replaces; keeping that one lets TearDown put it
    // back, so later tests in the same process do not inherit the throwing handler.
    void SetUp() override { previous_ = set_failure_handler(throw_raised_error); }
    void TearDown() override { set_failure_handler(previous_); }

  private:
    FailureHandler previous_ = nullptr;
};

// Reference: rounding by the C library in the default mode, then the range
// of the type; nothing of the rounding instruction that the service uses.
template <typename Integer>
std::optional<Integer> reference_round(Working value) {
    const Working rounded = std::nearbyint(value);
    // The negated form matters for NaN, which fails both comparisons and so counts as out of
    // range. The test must precede the cast below, because converting an out-of-range floating
    // value to an integer is undefined.
    if (!(rounded >= static_cast<Working>(std::numeric_limits<Integer>::min()) &&
          rounded <= static_cast<Working>(std::numeric_limits<Integer>::max()))) {
        return std::nullopt;
    }
    return static_cast<Integer>(rounded);
}

template <typename Integer, typename Round>
void expect_as_reference(Working value, Round round) {
    // Stays empty if round raises, since the assignment inside the lambda is then never reached.
    std::optional<Integer> got;
    std::optional<ErrorNumber> error = error_of([&] { got = round(value); });
    std::optional<Integer> expected = reference_round<Integer>(value);
    if (expected) {
        EXPECT_FALSE(error) << static_cast<double>(value);
        EXPECT_EQ(got, expected) << static_cast<double>(value);
    } else {
        EXPECT_EQ(error, ErrorNumber::overflow) << static_cast<double>(value);
    }
}

TEST_F(Numbers, RoundingToIntegersTiesToEvenAndOverflowsOutsideTheType) {
    struct Case {
        Working value;
        std::optional<std::int32_t> int32;
        std::optional<std::int16_t> int16;
    };
    const Working nan = std::numeric_limits<Working>::quiet_NaN();
    const Working infinity = std::numeric_limits<Working>::infinity();
    // An empty optional stands for an expected overflow. 32767.5 ties to the even 32768, which
    // fits 32 bits but is one too many for 16; -32768.5 ties to -32768 and still fits.
    const Case cases[] = {
        {2.5L, 2, 2},
        {3.5L, 4, 4},
        {-2.5L, -2, -2},
        {0.5L, 0, 0},
        {-0.5L, 0, 0},
        {1.4999999999999999999L, 1, 1},
        {32767.4999L, 32767, 32767},
        {32767.5L, 32768, std::nullopt},
        {-32768.5L, -32768, -32768},
        {-32768.5001L, -32769, std::nullopt},
        {2147483647.4999L, 2147483647, std::nullopt},
        {2147483647.5L, std::nullopt, std::nullopt},
        {-2147483648.5L, -2147483648, std::nullopt},
        {-2147483648.5001L, std::nullopt, std::nullopt},
        // The 64-bit rounding's own edges: -2^63 is a value, not a fault.
        {-9223372036854775808.0L, std::nullopt, std::nullopt},
        {9223372036854775808.0L, std::nullopt, std::nullopt},
        {1E30L, std::nullopt, std::nullopt},
        {infinity, std::nullopt, std::nullopt},
        {-infinity, std::nullopt, std::nullopt},
        {nan, std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        std::optional<std::int32_t> int32;
        std::optional<ErrorNumber> error = error_of([&] { int32 = to_int32(c.value); });
        EXPECT_EQ(int32, c.int32) << static_cast<double>(c.value);
        EXPECT_EQ(error, c.int32 ? std::nullopt : std::optional(ErrorNumber::overflow))
            << static_cast<double>(c.value);

        std::optional<std::int16_t> int16;
        error = error_of([&] { int16 = to_int16(c.value); });
        EXPECT_EQ(int16, c.int16) << static_cast<double>(c.value);
        EXPECT_EQ(error, c.int16 ? std::nullopt : std::optional(ErrorNumber::overflow))
            << static_cast<double>(c.value);
    }
}

TEST_F(Numbers, RandomValuesRoundAsTheReference) {
    std::mt19937_64 random(20261224);
    // Magnitudes reach towards 2^34, well past 2^31, so both types see values that fit and values
    // that overflow.
    std::uniform_int_distribution<int> exponent(-4, 34);
    std::uniform_real_distribution<double> fraction(-1.0, 1.0);
    for (int i = 0; i < 20000; ++i) {
        const Working value = std::ldexp(static_cast<Working>(fraction(random)), exponent(random));
        // Halves of whole numbers, where ties decide.
        const Working tie = std::floor(value) + 0.5L;
        // A value of 2.3 gives the tie 2.5, which rounds down to 2, while 3.3 gives 3.5, which
        // rounds up to 4.
        for (Working v : {value, tie}) {
            expect_as_reference<std::int32_t>(v, [](Working x) { return to_int32(x); });
            expect_as_reference<std::int16_t>(v, [](Working x) { return to_int16(x); });
        }
    }
}

}  // namespace
