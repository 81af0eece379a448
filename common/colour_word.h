#pragma once

#include <cstdint>

// A colour word: two bytes of a file, the high byte at the lower position,
// holding red in bits 0-4, green in bits 5-9 and blue in bits 10-14 of
// high * 256 + low. Bit 15 is not used.

// One 5-bit channel of a colour word, 0 to 31.
using ChannelLevel = std::uint8_t;

struct ChannelLevels {
    ChannelLevel red;
    ChannelLevel green;
    ChannelLevel blue;
    friend bool operator==(ChannelLevels, ChannelLevels) = default;
};

// The three levels of the word whose bytes, in file order, are `high` and
// `low`.
ChannelLevels decode_colour_word(std::uint8_t high, std::uint8_t low);

// A level as a 6-bit channel of the display's palette: 2 * level + 1, so
// 1 to 63. Level 0 is not black there.
std::uint8_t to_display_channel(ChannelLevel level);

// A level as a byte of an RGB output file: 8 * level, so 0 to 248, with the
// three low bits always clear.
std::uint8_t to_output_byte(ChannelLevel level);
