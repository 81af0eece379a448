#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

namespace sample {

// The bytes of SAMPLE.DAT and DIRECT.DAT, laid out as sample_layout.h says.
std::vector<std::uint8_t> make_sample_file();
std::vector<std::uint8_t> make_direct_file();

// Headerless RGB, three bytes per pixel, each channel 8 x its level: what
// the converters write.
std::vector<std::uint8_t> rgb_of_indexed_pixels(std::span<const std::uint8_t> pixels,
                                                const std::array<std::uint16_t, 256>& palette);
std::vector<std::uint8_t> rgb_of_colour_words(std::span<const std::uint16_t> words);

// What velbrum writes from SAMPLE.DAT with palette location 257 and header
// 960: every byte from the picture to the end of the file is a pixel, so
// the picture's 320 x 200 pixels come first and the tile block follows as
// 16 more rows of 320.
std::vector<std::uint8_t> sample_raw_rgb();
// What quodex writes from DIRECT.DAT: its 320 x 200 pixels.
std::vector<std::uint8_t> direct_raw_rgb();

}  // namespace sample
