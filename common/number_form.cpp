#include "common/number_form.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

namespace {

// Decimal digits of a finite, positive value: the first `count` of
// `digits`, beginning with the first significant digit, whose power of ten
// is `exponent`. A fixed array, so that printing a number allocates only
// its text.
struct Decimal {
    std::array<char, 17> digits;
    std::size_t count;
    int exponent;

    std::string_view text() const { return {digits.data(), count}; }
};

constexpr std::uint64_t ten_to_16 = 10'000'000'000'000'000ULL;
constexpr std::uint64_t ten_to_17 = 100'000'000'000'000'000ULL;

__extension__ using Wide = unsigned __int128;

// 10^0 to 10^22; m * 10^22 stays below 2^127 for every m below 2^53.
constexpr std::array<Wide, 23> powers_of_ten = [] {
    std::array<Wide, 23> powers{};
    Wide power = 1;
    for (Wide& entry : powers) {
        entry = power;
        power *= 10;
    }
    return powers;
}();

// The same digits as the printed expansion below, exactly, for a value that
// is a double from about 1E-6 to 1E37: as m * 2^b with m
// below 2^53, floor(m * 10^k / 2^-b) is formed in 128 bits for a k that
// gives at least 17 digits; cutting digits off a cut number gives the cut
// digits of the expansion. This is the path of the converters' progress
// line, printed once a pixel.
std::optional<Decimal> first_17_digits_by_integers(long double magnitude) {
    const auto value = static_cast<double>(magnitude);
    if (static_cast<long double>(value) != magnitude) return std::nullopt;
    int exponent = 0;
    const double fraction = std::frexp(value, &exponent);
    const auto mantissa = static_cast<std::uint64_t>(std::ldexp(fraction, 53));
    const int binary_exponent = exponent - 53;

    Wide whole = 0;
    int power_of_ten = 0;  // whole is floor(value * 10^-power_of_ten)
    if (binary_exponent >= 0) {
        if (binary_exponent > 70) return std::nullopt;
        whole = Wide{mantissa} << binary_exponent;
        if (whole < ten_to_16) return std::nullopt;
    } else {
        const int shift = -binary_exponent;
        if (shift > 127) return std::nullopt;
        // 17 digits before the point: the value has about
        // exponent * log10(2) digits of its own.
        int k = std::max(0, 17 - (exponent * 30103) / 100000);
        for (;;) {
            if (k > 22) return std::nullopt;
            whole = (Wide{mantissa} * powers_of_ten[k]) >> shift;
            if (whole < ten_to_16) {
                ++k;
            } else if (whole >= ten_to_17 && k > 0) {
                --k;  // at k - 1 it has one digit less, and still 17
            } else {
                break;
            }
        }
        power_of_ten = -k;
    }
    while (whole >= ten_to_17) {
        whole /= 10;
        ++power_of_ten;
    }
    auto digits = static_cast<std::uint64_t>(whole);
    Decimal decimal{};
    decimal.count = 17;
    for (std::size_t i = 17; i-- > 0; digits /= 10) decimal.digits[i] = static_cast<char>('0' + digits % 10);
    decimal.exponent = 16 + power_of_ten;
    return decimal;
}

// The first 17 significant digits of the exact decimal expansion, cut off
// (not rounded) after the 17th.
Decimal first_17_digits(long double magnitude) {
    if (std::optional<Decimal> exact = first_17_digits_by_integers(magnitude)) return *exact;
    std::string text(64, '\0');
    int length = std::snprintf(text.data(), text.size(), "%.25Le", magnitude);
    text.resize(static_cast<std::size_t>(length));
    // Printed with 26 digits, correctly rounded; a run of zeros after the
    // 17th may come from a carry out of nines, so then print it exactly.
    bool ambiguous = text.compare(18, 9, "000000000") == 0;
    if (ambiguous) {
        text.assign(1024, '\0');
        length = std::snprintf(text.data(), text.size(), "%.900Le", magnitude);
        text.resize(static_cast<std::size_t>(length));
    }
    std::size_t e_at = text.find('e');
    Decimal decimal{};
    for (std::size_t i = 0; i < e_at && decimal.count < 17; ++i) {
        if (text[i] != '.') decimal.digits[decimal.count++] = text[i];
    }
    decimal.exponent = std::atoi(text.c_str() + e_at + 1);
    return decimal;
}

// Rounds to `count` digits, half up on the first dropped digit alone.
void round_half_up(Decimal& decimal, std::size_t count) {
    if (decimal.count <= count) return;
    bool up = decimal.digits[count] >= '5';
    decimal.count = count;
    if (!up) return;
    for (std::size_t i = count; i-- > 0;) {
        if (decimal.digits[i] != '9') {
            ++decimal.digits[i];
            return;
        }
        decimal.digits[i] = '0';
    }
    decimal.digits[0] = '1';
    decimal.count = 1;
    decimal.exponent += 1;
}

std::string format_integer(long double value) {
    long long whole = static_cast<long long>(value);
    std::string text = whole < 0 ? "-" : " ";
    unsigned long long magnitude = whole < 0 ? 0ULL - static_cast<unsigned long long>(whole)
                                             : static_cast<unsigned long long>(whole);
    text += std::to_string(magnitude);
    text += ' ';
    return text;
}

std::string format_real(long double value, int precision, char exponent_letter) {
    if (value == 0) return " 0 ";
    std::string text;
    text.reserve(32);
    text += value < 0 ? '-' : ' ';
    Decimal decimal = first_17_digits(std::fabs(value));
    round_half_up(decimal, 16);
    round_half_up(decimal, static_cast<std::size_t>(precision));
    while (decimal.count > 1 && decimal.digits[decimal.count - 1] == '0') --decimal.count;

    const std::string_view digits = decimal.text();
    const int n = static_cast<int>(decimal.count);
    const int e = decimal.exponent - (n - 1);
    if (std::abs(e) <= precision && n + e <= precision) {
        if (n + e <= 0) {
            text += '.';
            text.append(static_cast<std::size_t>(-(n + e)), '0');
            text += digits;
        } else if (e >= 0) {
            text += digits;
            text.append(static_cast<std::size_t>(e), '0');
        } else {
            text += digits.substr(0, static_cast<std::size_t>(n + e));
            text += '.';
            text += digits.substr(static_cast<std::size_t>(n + e));
        }
    } else {
        text += digits[0];
        if (n > 1) {
            text += '.';
            text += digits.substr(1);
        }
        int power = e + n - 1;
        text += exponent_letter;
        text += power < 0 ? '-' : '+';
        int magnitude = std::abs(power);
        if (magnitude < 10) text += '0';
        text += std::to_string(magnitude);
    }
    text += ' ';
    return text;
}

}  // namespace

std::string format_number(long double value, NumberKind kind) {
    switch (kind) {
        case NumberKind::integer32:
            return format_integer(value);
        case NumberKind::single:
            return format_real(static_cast<float>(value), 7, 'E');
        case NumberKind::double_precision:
            return format_real(static_cast<double>(value), 16, 'D');
    }
    return {};
}
