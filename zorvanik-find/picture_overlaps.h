#pragma once

#include <vector>

#include "zorvanik-find/candidate.h"

// One picture, one line: of candidates ranked best first, one mostly
// inside a better one is the same bytes read another way and is dropped;
// one that runs into a better one at its start or end loses those rows.
// Two exceptions: a candidate that holds a better one whole, at the same
// width and palette and scoring nearly as well, takes its place (the
// better one is a piece of it, found from a window inside it); and a
// better one gives up the rows it shares at its start or end with a likely
// picture of another width whose rows line up there more clearly (it grew
// into that picture). Candidates left with fewer than the smallest height
// or number of pixels are dropped.
std::vector<Candidate> one_line_a_picture(FileBytes bytes, const std::vector<Candidate>& ranked,
                                          int smallest_height_px, int smallest_picture_px);
