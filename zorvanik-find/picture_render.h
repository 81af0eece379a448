#pragma once

#include <cstdint>
#include <vector>

#include "zorvanik-find/candidate.h"
#include "zorvanik-find/colour_space.h"

// A candidate's pixels as the converters write them: three bytes a pixel,
// red, green and blue, each 8 times its level (0 to 248).
struct RgbPicture {
    int width_px = 0;
    int height_px = 0;
    std::vector<std::uint8_t> rgb;  // row by row
};

// At most `rows_wanted` rows from the top (the contact sheet shows only the
// first few hundred).
RgbPicture render_candidate(FileBytes bytes, const Candidate& candidate, int rows_wanted = -1);

// Row `y` of the candidate into `row` (3 * width bytes), through `palette`
// for an indexed one (palette_of gives it).
void render_row(FileBytes bytes, const Candidate& candidate, const PaletteLevels& palette, int y,
                std::uint8_t* row);
PaletteLevels palette_of(FileBytes bytes, const Candidate& candidate);
