#pragma once

#include "zorvanik-find/candidate.h"

// How much a candidate's shape looks like a picture's, from 0 to 1: a
// narrow one dozens of times taller than wide is more likely a table of
// numbers (a directory, offsets, points, a tile map, sound) read at its
// record size than a picture, and one of only a few rows has too few to
// show that they line up at its row length rather than by chance.
double shape_plausibility(const Candidate& candidate);
