#pragma once

#include <string_view>

// Reads the reply to a number prompt as a single-precision value.
//
// Leading blanks (space, tab, line feed) are skipped. "&H" with
// hexadecimal digits, "&O" or "&" with octal digits give a whole number,
// 16-bit signed when it fits 16 bits, else 32-bit signed; more than 32 bits
// is an overflow. Otherwise a decimal number: sign, digits with at most one
// point, an E or D exponent; blanks inside it are ignored, missing parts
// are absent (no digit at all is 0), the first 18 significant digits are
// used, and the value is rounded to the extended format, then to double,
// then to single. A type suffix may follow (! # no check; % a whole
// 16-bit number, & a whole 32-bit number, both written without point or
// exponent), then blanks, then the end of the reply.
enum class NumberReading {
    value,          // the reply reads; NumberReply::value holds it
    does_not_read,  // something is left over: a letter, a second point, a comma
    overflow,       // beyond the double range, or too large for a single
    type_mismatch,  // a suffix whose check fails
};

struct NumberReply {
    NumberReading reading = NumberReading::does_not_read;
    float value = 0.0F;
};

NumberReply read_number_reply(std::string_view reply);
