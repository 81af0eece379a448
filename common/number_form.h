#pragma once

#include <string>

enum class NumberKind { integer32, single, double_precision };

// The printed form of a number: the sign position ("-" or a blank), the
// digits, one trailing blank. Singles keep 7 significant digits and write
// an exponent with E, doubles 16 with D. The value is first rounded to the
// kind (an integer32 value must already be whole and in range).
std::string format_number(long double value, NumberKind kind);
