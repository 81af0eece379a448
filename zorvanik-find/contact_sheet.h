#pragma once

#include <string>
#include <vector>

#include "zorvanik-find/candidate.h"
#include "zorvanik-find/picture_render.h"

// The first candidates side by side in one picture, each through its
// palette at its width under a label with its rank and numbers, so that the
// real one shows at a glance. Pictures wider than 512 pixels are shown at a
// half (or less), and at most 384 rows of each are shown.
RgbPicture draw_contact_sheet(FileBytes bytes, const std::vector<Candidate>& candidates);

// The label over candidate `rank` (from 1): "1 indexed 257/960/320x200" or
// "2 direct 0/320x200".
std::string sheet_label(int rank, const Candidate& candidate);
