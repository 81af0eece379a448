/*
 * Checks how a typed reply is read as a single-precision number or refused as unreadable,
 * overflowing or of the wrong type. A table fixes the results of chosen replies down to the last
 * bit. After that ReplyMaker produces random replies, ReferenceReader works out what each should
 * give by a separate route, and the outcomes are compared as the text that describe makes of them.
 * A last test feeds in raw bytes and very long replies.
 */
#include "common/number_reader.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <random>
#include <regex>
#include <string>

namespace {

// Short names for the outcomes keep each row of the table on one line.
constexpr NumberReading reads = NumberReading::value;
constexpr NumberReading does_not_read = NumberReading::does_not_read;
constexpr NumberReading overflow = NumberReading::overflow;
constexpr NumberReading type_mismatch = NumberReading::type_mismatch;

std::string describe(NumberReply reply) {
    switch (reply.reading) {
        case NumberReading::value: {
            char text[64];
            // The bit pattern is part of the text because comparing floats would take -0 and 0 as
            // equal. It also shows a difference of one unit in the last place.
            std::snprintf(text, sizeof text, "value %.9g (bits %08X)",
                          static_cast<double>(reply.value),
                          std::bit_cast<std::uint32_t>(reply.value));
            return text;
        }
        case NumberReading::does_not_read:
            return "does not read";
        case NumberReading::overflow:
            return "Overflow";
        case NumberReading::type_mismatch:
            return "Type mismatch";
    }
    return "?";
}

struct Case {
    const char* reply;
    NumberReading reading;
    // Rows for refused replies leave this out.
    std::uint32_t bits = 0;  // of the single, when it reads
};

std::uint32_t bits_of(float value) { return std::bit_cast<std::uint32_t>(value); }

TEST(NumberReader, ReadsTheRepliesOfAPrompt) {
    // Each row gives a reply, its outcome and, if it reads, the exact bits of the single. Blank
    // replies and missing parts count as zero, so a lone sign or point still reads, and a lone
    // minus gives negative zero.
    const Case cases[] = {
        {"320", reads, bits_of(320)},
        {"  42  ", reads, bits_of(42)},
        {"1 000", reads, bits_of(1000)},
        {"-3.5", reads, bits_of(-3.5F)},
        {"5E2", reads, bits_of(500)},
        {"5e2", reads, bits_of(500)},
        {"5D2", reads, bits_of(500)},
        {"5E+2", reads, bits_of(500)},
        {"&H400", reads, bits_of(1024)},
        {"&HFFFF", reads, bits_of(-1)},
        {"&17", reads, bits_of(15)},
        {"", reads, bits_of(0)},
        {"12abc", does_not_read},
        {"abc", does_not_read},
        {"1,2", does_not_read},
        {"1.2.3", does_not_read},
        {"1E39", overflow},
        {"3.5%", type_mismatch},
        // Missing parts are absent.
        {"-", reads, bits_of(-0.0F)},
        {".", reads, bits_of(0)},
        {"+", reads, bits_of(0)},
        {"5E", reads, bits_of(5)},
        {"5E-", reads, bits_of(5)},
        {".5", reads, bits_of(0.5F)},
        {"5.", reads, bits_of(5)},
        {"0.1", reads, 0x3DCCCCCD},
        // Blanks: leading ones, and inside the number in every place.
        {"\t\n 7", reads, bits_of(7)},
        {"- 1 . 5 E - 1", reads, bits_of(-0.15F)},
        {"1\r2", reads, bits_of(12)},
        {"7 \t\n", reads, bits_of(7)},
        {"\r7", reads, bits_of(7)},
        {"7%\r", does_not_read},  // after the suffix only space, tab and line feed
        // The hexadecimal and octal forms: 16 bits signed, else 32 bits signed.
        {"&H8000", reads, bits_of(-32768)},
        {"&H7FFF", reads, bits_of(32767)},
        {"&h10000", reads, bits_of(65536)},
        {"&HFFFFFFFF", reads, bits_of(-1)},
        {"&H80000000", reads, bits_of(-2147483648.0F)},
        {"&H7FFFFFFF", reads, bits_of(2147483648.0F)},  // 2147483647 rounded to single
        {"&H100000000", overflow},
        {"&HFFFFFFFFFFFFFFFFFFFF", overflow},
        {"&O17", reads, bits_of(15)},
        {"&o777", reads, bits_of(511)},
        {"&177777", reads, bits_of(-1)},
        {"&H", reads, bits_of(0)},
        {"&", reads, bits_of(0)},
        {"  &H10  ", reads, bits_of(16)},
        {"&H1 0", does_not_read},  // no blanks inside these forms
        {"&18", does_not_read},
        {"&HG", does_not_read},
        {"-&H10", does_not_read},
        // Suffixes.
        {"5!", reads, bits_of(5)},
        {"5#", reads, bits_of(5)},
        {"3.5!", reads, bits_of(3.5F)},
        {"1E39#", overflow},
        {"32767%", reads, bits_of(32767)},
        {"-32768%", reads, bits_of(-32768)},
        {"32768%", type_mismatch},
        {"-32769%", type_mismatch},
        {"5E0%", type_mismatch},
        {"5.%", type_mismatch},
        {"%", reads, bits_of(0)},
        {"2147483647&", reads, bits_of(2147483648.0F)},
        {"-2147483648&", reads, bits_of(-2147483648.0F)},
        {"2147483648&", type_mismatch},
        {"99999999999999999999&", type_mismatch},
        {"1.5&", type_mismatch},
        {"&HFFFF%", reads, bits_of(-1)},
        {"&H10000%", type_mismatch},
        {"&H10000&", reads, bits_of(65536)},
        {"5%%", does_not_read},
        {"5% x", does_not_read},
        {"3.5%abc", does_not_read},
        {"1E39abc", does_not_read},
        // The first 18 significant digits are used: a 19th digit that would
        // tip the rounding is dropped.
        {"1.000000059604644887", reads, 0x3F800000},
        {"1000000059604644887E-18", reads, 0x3F800000},
        {"1152921573326323841", reads, 0x5D800000},
        {"000000000001152921573326323841", reads, 0x5D800000},
        {"11529215733263238419", reads, 0x5F200001},  // as 11529215733263238400
        {"1.15292157332632384E18", reads, 0x5D800000},
        // Rounded to extended, then to double, then to single: the double
        // lands on a midpoint of singles, which then goes to even.
        {"1.0000000596046447753906250001", reads, 0x3F800000},
        {"16777217", reads, bits_of(16777216)},
        {"33554433", reads, bits_of(33554432)},
        // The ends of the single range.
        {"3.4028235E38", reads, 0x7F7FFFFF},
        {"-3.4028235E38", reads, 0xFF7FFFFF},
        {"3.4028236E38", overflow},
        {"1E38", reads, 0x7E967699},
        {"1E309", overflow},
        {"1E4933", overflow},
        {"1E99999999999999999999", overflow},
        {"0E99999999999999999999", reads, bits_of(0)},
        {"1.17549435E-38", reads, 0x00800000},
        // Gradual underflow.
        {"1E-40", reads, 0x000116C2},
        {"1.4E-45", reads, 0x00000001},
        {"2.5E-45", reads, 0x00000002},
        {"7.1E-46", reads, 0x00000001},
        {"7E-46", reads, bits_of(0)},
        {"-7E-46", reads, bits_of(-0.0F)},
        {"1E-5000", reads, bits_of(0)},
        {"1E-99999999999999999999", reads, bits_of(0)},
    };
    for (const Case& c : cases) {
        // The expected single is rebuilt from its bits, so no decimal conversion in the test
        // itself can shift the last bit.
        NumberReply expected{c.reading, std::bit_cast<float>(c.bits)};
        if (c.reading != reads) expected.value = 0;
        EXPECT_EQ(describe(read_number_reply(c.reply)), describe(expected))
            << "reply: \"" << c.reply << '"';
    }
}

// An independent reader for the randomized comparison: a grammar of
// regular expressions over the whole reply, the digit rules applied to the
// captured digit strings, and the C library's correctly rounded conversion
// of the decimal that those rules give.
class ReferenceReader {
  public:
    NumberReply read(const std::string& reply) const {
        std::smatch parts;
        // Both patterns must cover the whole reply. A lone & fits either one, as a prefix without
        // digits or as a suffix without a number, and is taken here as the prefix.
        if (std::regex_match(reply, parts, radix_form_)) return read_radix(parts);
        if (std::regex_match(reply, parts, decimal_form_)) return read_decimal(parts);
        return {NumberReading::does_not_read, 0};
    }

  private:
    static std::string without_blanks(std::string text) {
        std::erase_if(text, [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; });
        return text;
    }

    static NumberReply read_radix(const std::smatch& parts) {
        std::string digits = parts[1].str();
        int base = 8;
        // Without a letter, or with O, the digits are octal, so &17 is 15. The letter has to go
        // before the conversion.
        if (!digits.empty() && (digits[0] == 'H' || digits[0] == 'h')) base = 16;
        if (!digits.empty() &&
            (digits[0] == 'H' || digits[0] == 'h' || digits[0] == 'O' || digits[0] == 'o'))
            digits.erase(0, 1);
        // Leading zeros must not count towards the length test below. With nothing but zeros the
        // search finds no position, and min turns that into erasing the whole string.
        digits.erase(0, std::min(digits.find_first_not_of('0'), digits.size()));
        const std::size_t bits_per_digit = base == 16 ? 4 : 3;
        // This keeps stoull within its range. The first digit is not zero by now, so more than 10
        // hexadecimal or 13 octal digits are sure to exceed 32 bits. Shorter strings that are
        // still too large fall to the next test.
        if (digits.size() * bits_per_digit > 40) return {NumberReading::overflow, 0};
        unsigned long long magnitude = digits.empty() ? 0 : std::stoull(digits, nullptr, base);
        if (magnitude > 0xFFFFFFFFull) return {NumberReading::overflow, 0};
        long long number = static_cast<long long>(magnitude);
        // The size of the number, not the count of digits typed, chooses between 16 and 32 bits.
        // &H8000 becomes 32768 - 65536 = -32768, &H10000 stays 65536, and &HFFFFFFFF becomes -1.
        if (magnitude <= 0xFFFF) {
            if (number >= 0x8000) number -= 0x10000;
        } else if (number >= 0x80000000ll) {
            number -= 0x100000000ll;
        }
        const std::string suffix = parts[2].str();
        // Only % narrows the range here, since the number already fits in 32 signed bits. So
        // &HFFFF% reads as -1, while &H10000% is a type mismatch.
        if (suffix == "%" && (number < -32768 || number > 32767))
            return {NumberReading::type_mismatch, 0};
        // The double holds any 32-bit number exactly, so rounding happens once, on the way to
        // single: 2147483647 becomes 2147483648.
        return {NumberReading::value, static_cast<float>(static_cast<double>(number))};
    }

    static NumberReply read_decimal(const std::smatch& parts) {
        const bool negative = parts[1].str() == "-";
        const std::string whole = without_blanks(parts[2].str());
        // Whether the point was typed matters apart from the digits after it: 5.% is refused
        // although its fraction is empty.
        const bool has_point = parts[3].matched;
        const std::string fraction = without_blanks(parts[4].str());
        const bool has_exponent = parts[5].matched;
        const bool negative_exponent = parts[6].str() == "-";
        std::string exponent_digits = without_blanks(parts[7].str());
        const std::string suffix = parts[8].str();

        if (suffix == "%" || suffix == "&") {
            // An integer suffix rules out a point or an exponent even when the value is whole, as
            // in 5E0%.
            if (has_point || has_exponent) return {NumberReading::type_mismatch, 0};
            std::string significant =
                whole.substr(std::min(whole.find_first_not_of('0'), whole.size()));
            long long limit = suffix == "%" ? 32767 : 2147483647;
            // Ten digits are enough for 2147483648 and stay well inside what stoll can take, so
            // longer strings are refused without converting them.
            bool fits = significant.size() <= 10;
            if (fits) {
                long long number = significant.empty() ? 0 : std::stoll(significant);
                // The negative side reaches one further: -32768% fits and 32768% does not.
                fits = negative ? number <= limit + 1 : number <= limit;
            }
            if (!fits) return {NumberReading::type_mismatch, 0};
        }

        std::string digits = whole + fraction;
        digits.erase(0, std::min(digits.find_first_not_of('0'), digits.size()));
        // Zero is settled before the exponent is looked at, so 0E99999999999999999999 reads as 0
        // and does not overflow. The sign is kept.
        if (digits.empty()) return {NumberReading::value, negative ? -0.0F : 0.0F};
        exponent_digits.erase(
            0, std::min(exponent_digits.find_first_not_of('0'), exponent_digits.size()));
        // Longer exponents are replaced by 9999999, which spares stoll a number it cannot hold and
        // still lies far outside the range of long double.
        long long exponent = exponent_digits.size() > 7 ? 9999999
                             : exponent_digits.empty()  ? 0
                                                        : std::stoll(exponent_digits);
        if (negative_exponent) exponent = -exponent;
        // The digits are now taken as one whole number, so each fraction digit lowers the exponent
        // by one: 1.25E3 becomes 125E1.
        exponent -= static_cast<long long>(fraction.size());
        // Digits past the 18th are dropped without rounding, and each one raises the exponent to
        // keep the scale. 1152921573326323841 becomes 115292157332632384E1.
        if (digits.size() > 18) {
            exponent += static_cast<long long>(digits.size() - 18);
            digits.resize(18);
        }
        std::string normalised = (negative ? "-" : "") + digits + "E" + std::to_string(exponent);
        // Too small a number comes back as zero or a subnormal and still reads; only the
        // infinities tested below are refused.
        long double extended = std::strtold(normalised.c_str(), nullptr);
        if (std::isinf(extended)) return {NumberReading::overflow, 0};
        // The value narrows in two steps on purpose, as going straight to single can round
        // differently. Each width needs its own test for infinity: 1E309 fits an 80-bit long
        // double but no double, and 1E39 fits a double but no single.
        double as_double = static_cast<double>(extended);
        if (std::isinf(as_double)) return {NumberReading::overflow, 0};
        float as_single = static_cast<float>(as_double);
        if (std::isinf(as_single)) return {NumberReading::overflow, 0};
        return {NumberReading::value, as_single};
    }

    // The blanks that may stand between the characters of a decimal number.
    static constexpr const char* blanks = "[ \\t\\n\\r]*";
    // Digits and suffix may both be missing, so & and &H match. No blanks are allowed between the
    // characters, and a carriage return is not accepted at either end.
    const std::regex radix_form_{"[ \\t\\n]*&([Hh][0-9A-Fa-f]*|[Oo]?[0-7]*)([!#%&]?)[ \\t\\n]*"};
    // Every part is optional, so an empty reply matches too. Carriage returns pass as blanks up to
    // the suffix but not after it. The groups are, in order, sign, whole digits, point, fraction,
    // exponent letter, exponent sign, exponent digits and suffix, and read_decimal relies on that
    // numbering.
    const std::regex decimal_form_{std::string("[ \\t\\n]*") + blanks + "([+-]?)" + blanks +
                                   "((?:[0-9]" + blanks + ")*)(?:(\\.)" + blanks + "((?:[0-9]" +
                                   blanks + ")*))?(?:([EeDd])" + blanks + "([+-]?)" + blanks +
                                   "((?:[0-9]" + blanks + ")*))?([!#%&]?)[ \\t\\n]*"};
};

// Replies made of the pieces of numbers in random order and amounts, with
// enough structure that many of them read.
class ReplyMaker {
  public:
    explicit ReplyMaker(unsigned seed) : random_(seed) {}

    std::string make() {
        // Values 3 and 4 both fall to the default, so two replies in five are plain decimals.
        switch (pick(5)) {
            case 0:
                return scramble();
            case 1:
                return radix();
            case 2:
                return near_midpoint();
            default:
                return decimal();
        }
    }

  private:
    // Gives 0 to count - 1, so count must be at least 1.
    int pick(int count) { return std::uniform_int_distribution<int>(0, count - 1)(random_); }
    char pick_of(std::string_view set) {
        return set[static_cast<std::size_t>(pick(static_cast<int>(set.size())))];
    }

    std::string digits(int most, std::string_view set = "0123456789") {
        std::string text;
        // The count may be 0, which produces numbers with missing parts.
        int count = pick(most + 1);
        // Runs of zeros and nines find the carries and the 18-digit cut.
        char run = pick(4) == 0 ? pick_of("09") : 0;
        // In a run about two characters in three repeat the chosen digit. The run does not look at
        // the set, so an octal reply can get nines, which make it unreadable.
        for (int i = 0; i < count; ++i) text += run != 0 && pick(3) != 0 ? run : pick_of(set);
        return text;
    }

    std::string sprinkle_blanks(const std::string& text) {
        // Two texts in three stay as they are; in the others a blank goes before about one
        // character in six.
        if (pick(3) != 0) return text;
        std::string out;
        for (char c : text) {
            if (pick(6) == 0) out += pick_of(" \t\n\r");
            out += c;
        }
        return out;
    }

    std::string decimal() {
        std::string text;
        if (pick(3) == 0) text += pick_of("+-");
        text += digits(pick(2) == 0 ? 24 : 8);
        if (pick(2) == 0) text += "." + digits(pick(2) == 0 ? 24 : 6);
        if (pick(2) == 0) {
            text += pick_of("EeDd");
            if (pick(2) == 0) text += pick_of("+-");
            int size = pick(10);
            // Of ten exponents, about six have at most two digits and mostly stay near the range
            // of a single, three have up to three digits, and one has up to 25, which reaches the
            // replacement of long exponents in the reference.
            text += size < 6 ? digits(2) : size < 9 ? digits(3) : digits(25);
        }
        // Blanks go in before the suffix is added, because after it a carriage return would make
        // the reply unreadable.
        text = sprinkle_blanks(text);
        if (pick(3) == 0) text += pick_of("!#%&");
        return edges(text);
    }

    std::string radix() {
        std::string text = "&";
        switch (pick(3)) {
            case 0:
                // Up to 12 hexadecimal or 14 octal digits go beyond 32 bits, so overflows turn up
                // along with numbers that fit.
                text += pick_of("Hh") + digits(12, "0123456789ABCDEFabcdef");
                break;
            case 1:
                text += pick_of("Oo") + digits(14, "01234567");
                break;
            default:
                text += digits(14, "01234567");
                break;
        }
        if (pick(3) == 0) text += pick_of("!#%&");
        return edges(text);
    }

    // Close to the midpoint between two neighbouring singles, written with
    // 17 to 22 significant digits and more: where the rounding steps and
    // the cut after 18 digits decide the result.
    std::string near_midpoint() {
        // The upper end stops one short of the largest finite single, so that bits + 1 is still
        // finite.
        std::uint32_t bits = std::uniform_int_distribution<std::uint32_t>(0, 0x7F7FFFFE)(random_);
        double low = std::bit_cast<float>(bits);
        double high = std::bit_cast<float>(bits + 1);
        char text[80];
        // The midpoint needs just one bit more than a single has, so the double holds it exactly.
        // Printing 16 to 21 decimals puts the text on the midpoint or slightly to one side of it.
        std::snprintf(text, sizeof text, "%.*e", 16 + pick(6), low + (high - low) / 2);
        std::string written = text;
        std::size_t exponent = written.find('e');
        std::string mantissa = written.substr(0, exponent);
        // Extra digits go before the exponent, where they lengthen the mantissa and leave the
        // scale alone.
        if (pick(2) == 0) mantissa += digits(4);
        return mantissa + written.substr(exponent);
    }

    std::string scramble() {
        std::string text;
        int count = pick(16);
        // The set mixes characters that belong to numbers with a few that never do, so most of the
        // grammar's refusals can come up.
        for (int i = 0; i < count; ++i) text += pick_of("0123456789.eEdD+-&HhOo%!#, \t\n\rxA\"");
        return text;
    }

    std::string edges(std::string text) {
        if (pick(3) == 0)
            text = std::string(static_cast<std::size_t>(pick(3)), pick_of(" \t\n")) + text;
        if (pick(3) == 0) text += std::string(static_cast<std::size_t>(pick(3)), pick_of(" \t\n"));
        // The added character does not always spoil the reply: a 5 after plain digits simply makes
        // a longer number.
        if (pick(8) == 0) text += pick_of(",x.Z\"5");
        return text;
    }

    std::mt19937 random_;
};

TEST(NumberReader, AgreesWithAnIndependentReaderOnRandomReplies) {
    ReferenceReader reference;
    ReplyMaker maker(20240611);
    int differences = 0;
    int readable = 0;
    // The loop ends after ten differences, so a broken reader does not flood the output. The fixed
    // seed brings the same replies back on the next run.
    for (int i = 0; i < 150000 && differences < 10; ++i) {
        std::string reply = maker.make();
        NumberReply expected = reference.read(reply);
        NumberReply actual = read_number_reply(reply);
        // Only the kind of refusal counts, so any value that comes with one is cleared on both
        // sides.
        if (expected.reading != NumberReading::value) expected.value = 0;
        if (actual.reading != NumberReading::value) actual.value = 0;
        readable += expected.reading == NumberReading::value;
        if (describe(actual) != describe(expected)) {
            ++differences;
            ADD_FAILURE() << "reply \"" << reply << "\": read " << describe(actual) << ", expected "
                          << describe(expected);
        }
    }
    // The replies must exercise the reading, not only the refusal.
    EXPECT_GT(readable, 40000);
}

TEST(NumberReader, TakesAnyBytesWithoutFault) {
    std::mt19937 random(7);
    for (int i = 0; i < 20000; ++i) {
        // Lengths run from 0 to 299, and the bytes may include zeros and values above 127.
        std::string reply(static_cast<std::size_t>(random() % 300), '\0');
        for (char& c : reply) c = static_cast<char>(random());
        NumberReply result = read_number_reply(reply);
        // Refusals are fine here; what must not happen is a reply that reads and yields a NaN.
        EXPECT_TRUE(result.reading != NumberReading::value || !std::isnan(result.value));
    }
    // Very long replies have to keep their scale: 100000 nines overflow, while a 1 after 100000
    // zeros behind the point is far below the smallest single and still counts as read.
    EXPECT_EQ(read_number_reply(std::string(100000, '9')).reading, NumberReading::overflow);
    EXPECT_EQ(read_number_reply("." + std::string(100000, '0') + "1").reading,
              NumberReading::value);
}

}  // namespace
