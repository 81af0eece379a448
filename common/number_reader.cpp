#include "common/number_reader.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>

#include "common/numbers.h"

namespace {

constexpr int significant_digits = 18;
// Exponents beyond this give zero or an overflow whatever the digits, so
// larger ones need not be counted.
constexpr long exponent_limit = 100000;

bool is_leading_blank(char c) { return c == ' ' || c == '\t' || c == '\n'; }
bool is_inner_blank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
bool is_digit(char c) { return c >= '0' && c <= '9'; }

// What the number part of a reply says before its value is formed.
struct Scanned {
    bool negative = false;
    std::string digits;      // the significant digits used, at most 18, no leading zero
    long exponent = 0;       // the value is digits × 10^exponent
    bool whole_form = true;  // written without point or exponent
    // For the suffix checks: the whole number written, when whole_form.
    bool fits_int16 = true;
    bool fits_int32 = true;
    std::size_t end = 0;  // where the number part stops
};

class DecimalScanner {
  public:
    explicit DecimalScanner(std::string_view text, std::size_t start) : text_(text), at_(start) {}

    Scanned scan() {
        Scanned result;
        skip_blanks();
        if (at_ < text_.size() && (text_[at_] == '+' || text_[at_] == '-')) {
            result.negative = text_[at_] == '-';
            ++at_;
        }
        // Whole digits, as written, for the range checks of the suffixes.
        long double whole = 0;
        bool seen_point = false;
        for (skip_blanks(); at_ < text_.size(); skip_blanks()) {
            char c = text_[at_];
            if (is_digit(c)) {
                take_digit(c, seen_point, result);
                if (!seen_point && whole < 1e12L) whole = whole * 10 + (c - '0');
                ++at_;
            } else if (c == '.' && !seen_point) {
                seen_point = true;
                result.whole_form = false;
                ++at_;
            } else {
                break;
            }
        }
        if (at_ < text_.size() &&
            (text_[at_] == 'E' || text_[at_] == 'e' || text_[at_] == 'D' || text_[at_] == 'd')) {
            result.whole_form = false;
            ++at_;
            skip_blanks();
            bool negative_exponent = false;
            if (at_ < text_.size() && (text_[at_] == '+' || text_[at_] == '-')) {
                negative_exponent = text_[at_] == '-';
                ++at_;
            }
            long exponent = 0;
            for (skip_blanks(); at_ < text_.size() && is_digit(text_[at_]); skip_blanks()) {
                if (exponent < exponent_limit) exponent = exponent * 10 + (text_[at_] - '0');
                ++at_;
            }
            exponent_ += negative_exponent ? -exponent : exponent;
        }
        result.exponent = result.digits.empty() ? 0 : exponent_;
        const long double signed_whole = result.negative ? -whole : whole;
        result.fits_int16 = signed_whole >= -32768 && signed_whole <= 32767;
        result.fits_int32 = signed_whole >= -2147483648.0L && signed_whole <= 2147483647.0L;
        result.end = at_;
        return result;
    }

  private:
    void skip_blanks() {
        while (at_ < text_.size() && is_inner_blank(text_[at_])) ++at_;
    }

    void take_digit(char c, bool after_point, Scanned& result) {
        if (result.digits.empty() && c == '0') {
            // A leading zero is not significant, but after the point it
            // still moves the digits that follow.
            if (after_point) --exponent_;
            return;
        }
        if (static_cast<int>(result.digits.size()) < significant_digits) {
            result.digits.push_back(c);
            if (after_point) --exponent_;
        } else if (!after_point) {
            // Dropped digits before the point still count for the magnitude.
            ++exponent_;
        }
    }

    std::string_view text_;
    std::size_t at_;
    long exponent_ = 0;
};

// Rounds digits × 10^exponent to the extended format (correctly, by the C
// library), then to double, then to single, each to nearest with ties to
// even. nullopt when a step leaves its range.
std::optional<float> round_to_single(const Scanned& number) {
    if (number.digits.empty()) return number.negative ? -0.0F : 0.0F;
    std::string text = number.digits + "e" + std::to_string(number.exponent);
    Working extended = std::strtold(text.c_str(), nullptr);
    if (std::isinf(extended)) return std::nullopt;
    volatile double as_double = static_cast<double>(extended);
    if (std::isinf(as_double)) return std::nullopt;
    volatile float as_single = static_cast<float>(as_double);
    if (std::isinf(as_single)) return std::nullopt;
    return number.negative ? -as_single : as_single;
}

struct Radix {
    unsigned base;
    std::size_t digits_start;
};

int digit_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return 99;
}

}  // namespace

NumberReply read_number_reply(std::string_view reply) {
    std::size_t at = 0;
    while (at < reply.size() && is_leading_blank(reply[at])) ++at;

    NumberReply result;
    float value = 0.0F;
    bool whole_form = true;
    bool fits_int16 = true;
    bool fits_int32 = true;
    bool overflow = false;

    if (at < reply.size() && reply[at] == '&') {
        Radix radix{8, at + 1};
        if (at + 1 < reply.size() && (reply[at + 1] == 'H' || reply[at + 1] == 'h'))
            radix = {16, at + 2};
        if (at + 1 < reply.size() && (reply[at + 1] == 'O' || reply[at + 1] == 'o'))
            radix = {8, at + 2};
        std::uint64_t magnitude = 0;
        at = radix.digits_start;
        for (; at < reply.size() && digit_value(reply[at]) < static_cast<int>(radix.base); ++at) {
            magnitude = magnitude * radix.base + static_cast<unsigned>(digit_value(reply[at]));
            if (magnitude > 0xFFFFFFFFu) {
                overflow = true;
                magnitude = 0xFFFFFFFFu;
            }
        }
        std::int32_t number =
            magnitude <= 0xFFFFu ? static_cast<std::int16_t>(static_cast<std::uint16_t>(magnitude))
                                 : static_cast<std::int32_t>(static_cast<std::uint32_t>(magnitude));
        value = static_cast<float>(number);
        fits_int16 = number >= -32768 && number <= 32767;
    } else {
        Scanned number = DecimalScanner(reply, at).scan();
        at = number.end;
        std::optional<float> single = round_to_single(number);
        overflow = !single.has_value();
        value = single.value_or(0.0F);
        whole_form = number.whole_form;
        fits_int16 = number.fits_int16;
        fits_int32 = number.fits_int32;
    }

    bool type_mismatch = false;
    if (at < reply.size()) {
        switch (reply[at]) {
            case '!':
            case '#':
                ++at;
                break;
            case '%':
                type_mismatch = !whole_form || !fits_int16;
                ++at;
                break;
            case '&':
                type_mismatch = !whole_form || !fits_int32;
                ++at;
                break;
            default:
                break;
        }
    }
    while (at < reply.size() && is_leading_blank(reply[at])) ++at;

    if (at < reply.size()) return {NumberReading::does_not_read, 0.0F};
    if (type_mismatch) return {NumberReading::type_mismatch, 0.0F};
    if (overflow) return {NumberReading::overflow, 0.0F};
    result.reading = NumberReading::value;
    result.value = value;
    return result;
}
