#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

// The glyph of each character code in the standard PC character set (code
// page 437), as UTF-8 for a terminal: 1 is a smiling face, 27 a left
// arrow, 127 a house, 176 to 223 the shades and box-drawing pieces.
std::string_view cp437_glyph(std::uint8_t code);

// The other way: the code whose glyph is the UTF-8 character `glyph`, for
// characters beyond ASCII (each such glyph belongs to one code); nothing
// for a character outside the set.
std::optional<std::uint8_t> cp437_code_of(std::string_view glyph);
