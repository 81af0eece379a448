#pragma once

#include <cstdint>
#include <vector>

#include "zorvanik-find/candidate.h"

// A candidate's pixels as the converters write them: three bytes a pixel,
// red, green and blue, each 8 times its level (0 to 248).
struct RgbPicture {
    int width_px = 0;
    int height_px = 0;
    std::vector<std::uint8_t> rgb;  // row by row
};

RgbPicture render_candidate(FileBytes bytes, const Candidate& candidate);
