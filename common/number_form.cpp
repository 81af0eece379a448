#include "common/number_form.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// The first 17 significant decimal digits of a finite, positive value, cut
// off (not rounded) after the 17th, as an integer from 10^16 to 10^17 - 1;
// `exponent` is the power of ten of the first digit.
struct Cut17 {
    std::uint64_t digits;
    int exponent;
};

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

constexpr std::uint64_t ten_to(int power) {
    return static_cast<std::uint64_t>(powers_of_ten[static_cast<std::size_t>(power)]);
}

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
    while (count < 20 && number >= ten_to(count)) ++count;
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

// Brings `whole`, the cut digits of the value times 10^-power_of_ten, to
// exactly 17 digits: cutting digits off a cut number gives the cut digits
// of the value, and a shorter one is exact and takes zeros.
Cut17 cut_to_17(std::uint64_t whole, int power_of_ten) {
    const int count = digit_count(whole);
    if (count > 17) {
        whole /= ten_to(count - 17);
    } else {
        whole *= ten_to(17 - count);
    }
    return {whole, power_of_ten + count - 1};
}

// The digits of a normal double from about 1E-6 to 2^63 in integers, the
// path of the converters' progress line, printed once a pixel. With the
// value as m * 2^b: for b >= 0 the value is the integer m << b; else
// floor(m * 10^k / 2^-b) for a k that gives 17 or 18 digits.
bool first_17_digits_by_integers(double magnitude, Cut17& cut) {
    const auto bits = std::bit_cast<std::uint64_t>(magnitude);
    const int biased_exponent = static_cast<int>(bits >> 52) & 0x7FF;
    if (biased_exponent == 0 || biased_exponent == 0x7FF) return false;
    const std::uint64_t mantissa =
        (bits & ((std::uint64_t{1} << 52) - 1)) | (std::uint64_t{1} << 52);
    const int binary_exponent = biased_exponent - 1075;
    if (binary_exponent >= 0) {
        if (binary_exponent > 10) return false;
        cut = cut_to_17(mantissa << binary_exponent, 0);
        return true;
    }
    // The value lies in [2^(b+52), 2^(b+53)), so its first digit's power of
    // ten is floor((b + 52) * log10 2) or one more: with k from the smaller,
    // the product has 17 or 18 digits. 78913 / 2^18 is log10 2 closely
    // enough for the floor over far more than these exponents.
    const int lowest_power = ((binary_exponent + 52) * 78913) >> 18;
    const int k = 16 - lowest_power;
    if (k > 22) return false;
    const Wide product = Wide{mantissa} * powers_of_ten[static_cast<std::size_t>(k)];
    auto whole = static_cast<std::uint64_t>(product >> -binary_exponent);
    int first_power = 16 - k;
    if (whole >= ten_to(17)) {
        whole /= 10;
        ++first_power;
    }
    cut = {whole, first_power};
    return true;
}

// The first 17 significant digits of the exact decimal expansion.
Cut17 first_17_digits(double magnitude) {
    Cut17 cut{};
    if (first_17_digits_by_integers(magnitude, cut)) return cut;
    char text[1024];
    std::snprintf(text, sizeof text, "%.25e", magnitude);
    // Printed with 26 digits, correctly rounded; a run of zeros after the
    // 17th may come from a carry out of nines, so then print it exactly.
    if (std::memcmp(text + 18, "000000000", 9) == 0)
        std::snprintf(text, sizeof text, "%.900e", magnitude);
    std::uint64_t digits = static_cast<std::uint64_t>(text[0] - '0');
    for (int i = 2; i < 18; ++i) digits = digits * 10 + static_cast<std::uint64_t>(text[i] - '0');
    return {digits, std::atoi(std::strchr(text, 'e') + 1)};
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
    const unsigned long long magnitude = whole < 0 ? 0ULL - static_cast<unsigned long long>(whole)
                                                   : static_cast<unsigned long long>(whole);
    char digits[20];
    const int count = digit_count(magnitude);
    write_digits(magnitude, digits, count);
    TextWriter writer;
    writer.put(whole < 0 ? '-' : ' ');
    writer.put(digits, count);
    writer.put(' ');
    return writer.text();
}

template <int precision, char exponent_letter>
NumberText format_real(double value) {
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
    const Cut17 cut = first_17_digits(std::fabs(value));
    // 16 digits, half up on the 17th; then `precision` digits, half up on
    // the first dropped digit alone. A carry through all digits gives one
    // digit more, 1 followed by zeros, whose zeros go in the next step.
    int first_power = cut.exponent;
    std::uint64_t kept = (cut.digits + 5) / 10;
    if (kept == ten_to(16)) {
        kept = ten_to(15);
        ++first_power;
    }
    if constexpr (precision < 16) {
        kept = (kept / ten_to(15 - precision) + 5) / 10;
        if (kept == ten_to(precision)) {
            kept = ten_to(precision - 1);
            ++first_power;
        }
    }
    int n = precision;
    if (kept % ten_to(8) == 0 && n > 8) {
        kept /= ten_to(8);
        n -= 8;
    }
    while (n > 1 && kept % 10 == 0) {
        kept /= 10;
        --n;
    }
    char digits[16];
    write_digits(kept, digits, n);
    const int e = first_power - (n - 1);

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
        writer.put(exponent_letter);
        writer.put(first_power < 0 ? '-' : '+');
        const auto magnitude = static_cast<std::uint64_t>(std::abs(first_power));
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
            return format_real<7, 'E'>(static_cast<float>(value));
        case NumberKind::double_precision:
            return format_real<16, 'D'>(static_cast<double>(value));
    }
    return {};
}

std::string format_number(long double value, NumberKind kind) {
    return std::string(number_text(value, kind).view());
}
