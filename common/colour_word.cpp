/*
 * Splits a two-byte colour word into 5-bit channels and scales one for display or output: bytes
 * 0x7C, 0x1F give red 31, green 0, blue 31.
 */
#include "common/colour_word.h"

ChannelLevels decode_colour_word(std::uint8_t high, std::uint8_t low) {
    const unsigned word = (unsigned{high} << 8) | unsigned{low};
    return {static_cast<ChannelLevel>(word & 31u), static_cast<ChannelLevel>((word >> 5) & 31u),
            static_cast<ChannelLevel>((word >> 10) & 31u)};
}

std::uint8_t to_display_channel(ChannelLevel level) {
    return static_cast<std::uint8_t>(2u * level + 1u);
}

std::uint8_t to_output_byte(ChannelLevel level) { return static_cast<std::uint8_t>(8u * level); }
