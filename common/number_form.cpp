#include "common/number_form.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

// Decimal digits of a finite, positive value: `digits` begins with the
// first significant digit, whose power of ten is `exponent`.
struct Decimal {
    std::string digits;
    int exponent;
};

// The first 17 significant digits of the exact decimal expansion, cut off
// (not rounded) after the 17th.
Decimal first_17_digits(long double magnitude) {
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
    Decimal decimal;
    decimal.digits.reserve(17);
    for (std::size_t i = 0; i < e_at && decimal.digits.size() < 17; ++i) {
        if (text[i] != '.') decimal.digits.push_back(text[i]);
    }
    decimal.exponent = std::atoi(text.c_str() + e_at + 1);
    return decimal;
}

// Rounds to `count` digits, half up on the first dropped digit alone.
void round_half_up(Decimal& decimal, std::size_t count) {
    if (decimal.digits.size() <= count) return;
    bool up = decimal.digits[count] >= '5';
    decimal.digits.resize(count);
    if (!up) return;
    for (std::size_t i = count; i-- > 0;) {
        if (decimal.digits[i] != '9') {
            ++decimal.digits[i];
            return;
        }
        decimal.digits[i] = '0';
    }
    decimal.digits = "1";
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
    std::string text = value < 0 ? "-" : " ";
    Decimal decimal = first_17_digits(std::fabs(value));
    round_half_up(decimal, 16);
    round_half_up(decimal, static_cast<std::size_t>(precision));
    while (decimal.digits.size() > 1 && decimal.digits.back() == '0') decimal.digits.pop_back();

    const int n = static_cast<int>(decimal.digits.size());
    const int e = decimal.exponent - (n - 1);
    if (std::abs(e) <= precision && n + e <= precision) {
        if (n + e <= 0) {
            text += '.';
            text.append(static_cast<std::size_t>(-(n + e)), '0');
            text += decimal.digits;
        } else if (e >= 0) {
            text += decimal.digits;
            text.append(static_cast<std::size_t>(e), '0');
        } else {
            text.append(decimal.digits, 0, static_cast<std::size_t>(n + e));
            text += '.';
            text.append(decimal.digits, static_cast<std::size_t>(n + e));
        }
    } else {
        text += decimal.digits[0];
        if (n > 1) {
            text += '.';
            text.append(decimal.digits, 1);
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
