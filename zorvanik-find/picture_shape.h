#pragma once

#include "zorvanik-find/candidate.h"

// How much a candidate's shape looks like a picture's, from 0 to 1: a
// narrow one dozens of times taller than wide is more likely a table of
// numbers (a directory, offsets, points, a tile map, sound) read at its
// record size than a picture.
double shape_plausibility(const Candidate& candidate);
