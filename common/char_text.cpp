/*
 * Turns a range-checked code into a one-byte string, code 0 included, and compares texts byte for
 * byte.
 */
#include "common/char_text.h"

#include "common/failure.h"

std::string char_text(long long code, std::source_location site) {
    if (code < 0 || code > 255) raise_error(ErrorNumber::illegal_function_call, site);
    return std::string(1, static_cast<char>(code));
}

bool texts_equal(std::string_view a, std::string_view b) { return a == b; }
