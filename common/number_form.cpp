#include "common/number_form.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Decimal digits of a finite, positive value: the first `count` (at most
// 17) from its first significant digit on, whose power of ten is
// `exponent`; any digits after them are cut off, not rounded.
struct Decimal {
    std::array<char, 17> digits;
    int count;
    int exponent;
};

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

// "00" to "99", so that digits come two to a division.
constexpr std::array<char, 200> digit_pairs = [] {
    std::array<char, 200> pairs{};
    for (int i = 0; i < 100; ++i) {
        pairs[static_cast<std::size_t>(2 * i)] = static_cast<char>('0' + i / 10);
        pairs[static_cast<std::size_t>(2 * i + 1)] = static_cast<char>('0' + i % 10);
    }
    return pairs;
}();

int digit_count(std::uint64_t number) {
    int count = 1;
    for (std::uint64_t bound = 10; count < 20 && number >= bound; bound *= 10) ++count;
    return count;
}

// The `count` decimal digits of `number`, which is below 10^count.
void write_digits(std::uint64_t number, char* out, int count) {
    while (count >= 2) {
        const auto pair = static_cast<std::size_t>(number % 100);
        number /= 100;
        count -= 2;
        std::memcpy(out + count, digit_pairs.data() + 2 * pair, 2);
    }
    if (count == 1) out[0] = static_cast<char>('0' + number);
}

// The digits of a normal double from about 1E-6 to 2^63 in integers, the
// path of the converters' progress line, printed once a pixel. With the
// value as m * 2^b: at or above 1 with b >= 0 the value is the integer
// m << b; below, floor(m * 10^k / 2^-b) for a k that gives 17 or 18 digits,
// and cutting digits off a cut number gives the cut digits of the value.
bool first_17_digits_by_integers(double magnitude, Decimal& decimal) {
    const auto bits = std::bit_cast<std::uint64_t>(magnitude);
    const int biased_exponent = static_cast<int>(bits >> 52) & 0x7FF;
    if (biased_exponent == 0 || biased_exponent == 0x7FF) return false;
    const std::uint64_t mantissa = (bits & ((std::uint64_t{1} << 52) - 1)) | (std::uint64_t{1} << 52);
    const int binary_exponent = biased_exponent - 1075;

    std::uint64_t whole = 0;
    int power_of_ten = 0;  // whole is floor(value * 10^-power_of_ten)
    if (binary_exponent >= 0) {
        if (binary_exponent > 10) return false;
        whole = mantissa << binary_exponent;
    } else {
        // The value lies in [2^(b+52), 2^(b+53)), so its first digit's power
        // of ten is floor((b + 52) * log10 2) or one more: with k from the
        // smaller, the product has 17 or 18 digits. 78913 / 2^18 is log10 2
        // closely enough for the floor over far more than these exponents.
        const int lowest_power = ((binary_exponent + 52) * 78913) >> 18;
        const int k = 16 - lowest_power;
        if (k > 22) return false;
        whole = static_cast<std::uint64_t>((Wide{mantissa} * powers_of_ten[static_cast<std::size_t>(k)]) >>
                                           -binary_exponent);
        power_of_ten = -k;
    }
    int count = digit_count(whole);
    for (; count > 17; --count) {
        whole /= 10;
        ++power_of_ten;
    }
    write_digits(whole, decimal.digits.data(), count);
    decimal.count = count;
    decimal.exponent = power_of_ten + count - 1;
    return true;
}

// The first 17 significant digits of the exact decimal expansion, cut off
// (not rounded) after the 17th.
Decimal first_17_digits(double magnitude) {
    Decimal decimal{};
    if (first_17_digits_by_integers(magnitude, decimal)) return decimal;
    char text[1024];
    std::snprintf(text, sizeof text, "%.25e", magnitude);
    // Printed with 26 digits, correctly rounded; a run of zeros after the
    // 17th may come from a carry out of nines, so then print it exactly.
    if (std::memcmp(text + 18, "000000000", 9) == 0) std::snprintf(text, sizeof text, "%.900e", magnitude);
    const char* e_at = std::strchr(text, 'e');
    for (const char* at = text; at < e_at && decimal.count < 17; ++at) {
        if (*at != '.') decimal.digits[static_cast<std::size_t>(decimal.count++)] = *at;
    }
    decimal.exponent = std::atoi(e_at + 1);
    return decimal;
}

// Rounds to `count` digits, half up on the first dropped digit alone.
void round_half_up(Decimal& decimal, int count) {
    if (decimal.count <= count) return;
    const bool up = decimal.digits[static_cast<std::size_t>(count)] >= '5';
    decimal.count = count;
    if (!up) return;
    for (auto i = static_cast<std::size_t>(count); i-- > 0;) {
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

// Appends to a NumberText, whose buffer holds the longest form.
class TextWriter {
public:
    void put(char character) { text_.chars[text_.length++] = character; }
    void put(const char* characters, int count) {
        std::memcpy(text_.chars.data() + text_.length, characters, static_cast<std::size_t>(count));
        text_.length += static_cast<std::size_t>(count);
    }
    void put_zeros(int count) {
        std::memset(text_.chars.data() + text_.length, '0', static_cast<std::size_t>(count));
        text_.length += static_cast<std::size_t>(count);
    }
    NumberText text() const { return text_; }

private:
    NumberText text_{};
};

NumberText format_integer(long double value) {
    const auto whole = static_cast<long long>(value);
    const unsigned long long magnitude =
        whole < 0 ? 0ULL - static_cast<unsigned long long>(whole) : static_cast<unsigned long long>(whole);
    char digits[20];
    const int count = digit_count(magnitude);
    write_digits(magnitude, digits, count);
    TextWriter writer;
    writer.put(whole < 0 ? '-' : ' ');
    writer.put(digits, count);
    writer.put(' ');
    return writer.text();
}

NumberText format_real(double value, int precision, char exponent_letter) {
    TextWriter writer;
    if (value == 0) {
        writer.put(" 0 ", 3);
        return writer.text();
    }
    writer.put(value < 0 ? '-' : ' ');
    if (!std::isfinite(value)) {
        // No tool prints one (storing it raises "Overflow"); shown plainly.
        writer.put(std::isnan(value) ? "NaN " : "Inf ", 4);
        return writer.text();
    }
    Decimal decimal = first_17_digits(std::fabs(value));
    round_half_up(decimal, 16);
    round_half_up(decimal, precision);
    while (decimal.count > 1 && decimal.digits[static_cast<std::size_t>(decimal.count - 1)] == '0') --decimal.count;

    const char* digits = decimal.digits.data();
    const int n = decimal.count;
    const int e = decimal.exponent - (n - 1);
    if (std::abs(e) <= precision && n + e <= precision) {
        if (n + e <= 0) {
            writer.put('.');
            writer.put_zeros(-(n + e));
            writer.put(digits, n);
        } else if (e >= 0) {
            writer.put(digits, n);
            writer.put_zeros(e);
        } else {
            writer.put(digits, n + e);
            writer.put('.');
            writer.put(digits + n + e, -e);
        }
    } else {
        writer.put(digits[0]);
        if (n > 1) {
            writer.put('.');
            writer.put(digits + 1, n - 1);
        }
        const int power = e + n - 1;
        writer.put(exponent_letter);
        writer.put(power < 0 ? '-' : '+');
        const auto magnitude = static_cast<std::uint64_t>(std::abs(power));
        const int count = magnitude < 10 ? 2 : digit_count(magnitude);
        char exponent_digits[4];
        write_digits(magnitude, exponent_digits, count);
        writer.put(exponent_digits, count);
    }
    writer.put(' ');
    return writer.text();
}

}  // namespace

NumberText number_text(long double value, NumberKind kind) {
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

std::string format_number(long double value, NumberKind kind) {
    return std::string(number_text(value, kind).view());
}
