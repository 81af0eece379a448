/*
 * Checks the printed form of singles, doubles and 32-bit integers, first against tables of fixed
 * strings and then against a slow reference. The reference expands a value into all its decimal
 * digits with whole-number arithmetic, rounds the digit string and lays it out, so it does not
 * depend on floating-point formatting. Random bit patterns, scaled mantissas and percentages of
 * file sizes go through both, and the two texts must match character for character, blanks
 * included.
 */
#include "common/number_form.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

struct Case {
    long double value;
    NumberKind kind;
    const char* printed;
};

TEST(NumberForm, PrintsTheDocumentedForms) {
    // A blank takes the place of a minus sign, and one more blank ends each number. 100/3 shows
    // that the value is first rounded to a double: the nearest one is about 33.333333333333336, so
    // 16 digits end in 4, where the exact quotient would end in 3.
    const Case cases[] = {
        {0, NumberKind::single, " 0 "},
        {320, NumberKind::single, " 320 "},
        {-5, NumberKind::single, "-5 "},
        {0.5, NumberKind::single, " .5 "},
        {1.5, NumberKind::single, " 1.5 "},
        {123.456L, NumberKind::single, " 123.456 "},
        {0.0001L, NumberKind::single, " .0001 "},
        {0.00012345L, NumberKind::single, " 1.2345E-04 "},
        {0.0000001L, NumberKind::single, " .0000001 "},
        {0.00000015L, NumberKind::single, " 1.5E-07 "},
        {9999999, NumberKind::single, " 9999999 "},
        {10000000, NumberKind::single, " 1E+07 "},
        {16777216, NumberKind::single, " 1.677722E+07 "},
        {50, NumberKind::double_precision, " 50 "},
        {100, NumberKind::double_precision, " 100 "},
        {100.0L / 3.0L, NumberKind::double_precision, " 33.33333333333334 "},
        {1E16L, NumberKind::double_precision, " 1D+16 "},
        {1E300L, NumberKind::double_precision, " 1D+300 "},
        {12345, NumberKind::integer32, " 12345 "},
        {-1, NumberKind::integer32, "-1 "},
        {-2147483648.0L, NumberKind::integer32, "-2147483648 "},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(format_number(c.value, c.kind), c.printed) << static_cast<double>(c.value);
    }
}

}  // namespace

#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

namespace {

// Reference: the exact decimal digits of a value by big-integer arithmetic
// (m * 2^e as m * 5^-e / 10^-e), then the printing rules applied to them.
// Singles go through it as doubles, which hold them exactly.
std::string exact_digits(double magnitude, int& point_exponent) {
    int binary_exponent = 0;
    // frexp gives a fraction from 0.5 up to 1, so scaling it by 2^53 yields a whole number with no
    // bits lost. The exponent then drops by 53 to keep the value unchanged.
    double fraction = std::frexp(magnitude, &binary_exponent);
    auto mantissa = static_cast<std::uint64_t>(std::ldexp(fraction, 53));
    binary_exponent -= 53;
    // Limbs hold nine decimal digits each, lowest first, so turning the number into decimal text
    // later needs no long division.
    std::vector<std::uint32_t> number{
        static_cast<std::uint32_t>(mantissa % 1000000000),
        static_cast<std::uint32_t>(mantissa / 1000000000 % 1000000000),
        static_cast<std::uint32_t>(mantissa / 1000000000 / 1000000000)};
    auto multiply = [&number](std::uint32_t factor) {
        std::uint64_t carry = 0;
        for (std::uint32_t& limb : number) {
            std::uint64_t product = std::uint64_t{limb} * factor + carry;
            limb = static_cast<std::uint32_t>(product % 1000000000);
            carry = product / 1000000000;
        }
        if (carry != 0) number.push_back(static_cast<std::uint32_t>(carry));
    };
    int decimal_shift = 0;
    for (; binary_exponent > 0; --binary_exponent) multiply(2);
    // Halving is done as times 5 with the decimal point moved one place. For 0.5 the mantissa 2^52
    // is multiplied by 5 53 times, which gives 5 followed by 52 zeros and a shift of 53, so the
    // point exponent is 53 - 1 - 53 = -1.
    for (; binary_exponent < 0; ++binary_exponent, ++decimal_shift) multiply(5);
    std::string digits;
    for (std::size_t i = number.size(); i-- > 0;) {
        std::string limb = std::to_string(number[i]);
        // Limbs below the top one must keep their leading zeros, or the digits after them would
        // move up.
        if (!digits.empty()) limb.insert(0, 9 - limb.size(), '0');
        digits += limb;
    }
    digits.erase(0, digits.find_first_not_of('0'));
    point_exponent = static_cast<int>(digits.size()) - 1 - decimal_shift;
    return digits;
}

// The printed form with `precision` significant digits and the exponent
// letter `letter`.
std::string reference_form(double value, std::size_t precision, char letter) {
    // Negative zero also compares equal to 0, so it prints without a sign. Returning here also
    // keeps exact_digits from being left with no digits.
    if (value == 0) return " 0 ";
    int exponent = 0;
    std::string digits = exact_digits(std::fabs(value), exponent);
    auto round_at = [&](std::size_t keep) {
        if (digits.size() <= keep) return;
        bool up = digits[keep] >= '5';
        digits.resize(keep);
        // The carry runs leftwards for as long as it meets nines.
        for (std::size_t i = keep; up && i-- > 0;) {
            if (digits[i] == '9') {
                digits[i] = '0';
            } else {
                ++digits[i];
                up = false;
            }
        }
        if (up) {
            // All kept digits were nines: 99999996 cut to seven digits becomes 1000000 with the
            // exponent one higher.
            digits = "1" + digits;
            digits.pop_back();
            ++exponent;
        }
    };
    if (digits.size() > 17) digits.resize(17);
    // Singles are rounded twice, and the order shows in the result. 12345674999999996 becomes
    // 1234567500000000 at 16 digits and then 1234568 at seven, where one direct step would give
    // 1234567. For doubles the second call changes nothing.
    round_at(16);
    round_at(precision);
    while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
    const int p = static_cast<int>(precision);
    int n = static_cast<int>(digits.size());
    int e = exponent - (n - 1);
    std::string out = value < 0 ? "-" : " ";
    // The value is the n digits times 10^e. Plain form needs e within p places and at most p
    // digits before the point. With p = 7, .0000001 has n = 1 and e = -7 and stays plain, while
    // .00000015 has e = -8 and becomes 1.5E-07. 10000000 has n + e = 8 and becomes 1E+07.
    if (std::abs(e) <= p && n + e <= p) {
        if (n + e <= 0)
            out += "." + std::string(static_cast<std::size_t>(-(n + e)), '0') + digits;
        else if (e >= 0)
            out += digits + std::string(static_cast<std::size_t>(e), '0');
        else
            out += digits.substr(0, static_cast<std::size_t>(n + e)) + "." +
                   digits.substr(static_cast<std::size_t>(n + e));
    } else {
        char tail[16];
        std::snprintf(tail, sizeof tail, "%c%c%02d", letter, exponent < 0 ? '-' : '+',
                      std::abs(exponent));
        out += digits.substr(0, 1) + (n > 1 ? "." + digits.substr(1) : "") + tail;
    }
    return out + " ";
}

std::string reference_single(float value) { return reference_form(value, 7, 'E'); }
std::string reference_double(double value) { return reference_form(value, 16, 'D'); }

TEST(NumberForm, RandomSinglesAgreeWithExactDecimalReference) {
    std::mt19937 random(20261222);
    std::uniform_int_distribution<std::uint32_t> bits;
    for (int i = 0; i < 20000; ++i) {
        std::uint32_t pattern = bits(random);
        float value;
        std::memcpy(&value, &pattern, sizeof value);
        // Infinities and NaNs have no decimal digits to compare.
        if (!std::isfinite(value)) continue;
        ASSERT_EQ(format_number(value, NumberKind::single), reference_single(value)) << pattern;
    }
}

TEST(NumberForm, EdgesOfTheRanges) {
    const Case cases[] = {
        {-0.0L, NumberKind::single, " 0 "},
        {-0.0L, NumberKind::double_precision, " 0 "},
        {0, NumberKind::integer32, " 0 "},
        {9999999.5L, NumberKind::single, " 1E+07 "},  // stored as 10000000
        {0.99999999L, NumberKind::single, " 1 "},     // carry through all digits
        {-123.456L, NumberKind::single, "-123.456 "},
        {3.4028234663852886e38L, NumberKind::single, " 3.402823E+38 "},
        {1.401298464324817e-45L, NumberKind::single, " 1.401298E-45 "},
        {1.7976931348623157e308L, NumberKind::double_precision, " 1.797693134862316D+308 "},
        {4.9406564584124654e-324L, NumberKind::double_precision, " 4.940656458412465D-324 "},
        {1e-100L, NumberKind::double_precision, " 1D-100 "},
        {2147483647, NumberKind::integer32, " 2147483647 "},
        {0.1L, NumberKind::double_precision, " .1 "},
        {1234567.0L, NumberKind::double_precision, " 1234567 "},
        {75, NumberKind::double_precision, " 75 "},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(format_number(c.value, c.kind), c.printed) << static_cast<double>(c.value);
    }
}

}  // namespace

namespace {

TEST(NumberForm, DoublesAgreeWithExactDecimalReference) {
    std::mt19937_64 random(20261223);
    std::vector<double> values;
    // Every bit pattern, and whole mantissas over the exponents where the
    // printed form changes between exact and cut digits.
    for (int i = 0; i < 20000; ++i) {
        std::uint64_t pattern = random();
        double value;
        std::memcpy(&value, &pattern, sizeof value);
        if (std::isfinite(value)) values.push_back(value);
        // The shift leaves 53 random bits, which a double holds exactly, and the exponent runs
        // from -150 to 49.
        values.push_back(std::ldexp(static_cast<double>(random() >> 11),
                                    static_cast<int>(random() % 200) - 150));
    }
    // Progress values, position / size * 100, many of them exact decimals.
    for (long long size : {3LL, 65536LL, 1048575LL, 16777230LL, 2147483647LL}) {
        for (long long position : {1LL, 2LL, size / 3, size / 2, size - 1, size}) {
            values.push_back(static_cast<double>(static_cast<long double>(position) / size * 100));
        }
    }
    for (double value : values) {
        ASSERT_EQ(format_number(value, NumberKind::double_precision), reference_double(value))
            << value;
    }
}

}  // namespace

#include <cstdlib>

namespace {

// Every progress line value of every file size up to a bound: position /
// size * 100 in the working precision, for whole and for half positions
// (a fractional header). NUMBER_FORM_LARGEST_SIZE raises the bound for a
// longer run; the default keeps the test quick.
TEST(NumberForm, ProgressValuesAgreeWithExactDecimalReference) {
    const char* bound = std::getenv("NUMBER_FORM_LARGEST_SIZE");
    const long long largest_size = bound != nullptr ? std::atoll(bound) : 400;
    // The work grows with the square of the bound: 400 sizes make 80200 positions, each compared
    // whole and less a half.
    for (long long size = 1; size <= largest_size; ++size) {
        for (long long position = 1; position <= size; ++position) {
            for (long double at : {static_cast<long double>(position), position - 0.5L}) {
                const auto value = static_cast<double>(at / static_cast<long double>(size) * 100);
                // The formatter gets the unrounded long double while the reference gets the same
                // quotient rounded to double, so the formatter has to do that rounding itself.
                ASSERT_EQ(format_number(at / static_cast<long double>(size) * 100,
                                        NumberKind::double_precision),
                          reference_double(value))
                    << position << " of " << size;
            }
        }
    }
}

}  // namespace
