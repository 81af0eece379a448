#pragma once

#include <cstdint>
#include <vector>

namespace sample {

// The indexed picture of SAMPLE.DAT: 320 x 200 palette entry numbers, row
// by row from the top left. A lake landscape at sunset with a house, trees,
// a balloon and a boat, over a banner that reads "ZORVANIK SAMPLE": with
// the right palette it is plainly a picture, with the palette one byte off
// its colours are plainly wrong, and at a wrong width its straight edges
// lean.
std::vector<std::uint8_t> draw_sample_picture();

}  // namespace sample
