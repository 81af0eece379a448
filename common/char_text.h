#pragma once

#include <source_location>
#include <string>
#include <string_view>

// One-character text of `code`; 5 "Illegal function call" outside 0-255.
std::string char_text(long long code, std::source_location site = std::source_location::current());
// Same length and the same bytes.
bool texts_equal(std::string_view a, std::string_view b);
