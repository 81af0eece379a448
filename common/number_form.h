#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

enum class NumberKind { integer32, single, double_precision };

// A printed number in a buffer of its own, so that printing one allocates
// nothing: the longest form, a double's exponent form, has 24 characters.
struct NumberText {
    std::array<char, 32> chars;
    std::size_t length;

    std::string_view view() const { return {chars.data(), length}; }
};

// The printed form of a number: the sign position ("-" or a blank), the
// digits, one trailing blank. Singles keep 7 significant digits and write
// an exponent with E, doubles 16 with D. The value is first rounded to the
// kind (an integer32 value must already be whole and in range).
NumberText number_text(long double value, NumberKind kind);
std::string format_number(long double value, NumberKind kind);
