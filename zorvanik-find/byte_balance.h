#pragma once

#include "zorvanik-find/candidate.h"

// Sound and noise read as an indexed picture: unsigned 8-bit sound swings
// about 128, its silence, and signed or 16-bit sound and noise spread their
// bytes evenly, so the mean of their bytes is the middle of the byte range
// to within a step or two. A picture's indices seldom average out so: a
// palette is seldom used evenly from its first entry to its last.

// 1 for an indexed picture whose bytes average more than `balanced_mean_reach`
// from 127.5, less the nearer they are, down to 0.3 at 127.5; 1 for a
// direct-colour picture. Measured on a few thousand bytes spread over it.
double balance_plausibility(FileBytes bytes, const Candidate& picture);

inline constexpr double balanced_mean_reach = 4;
