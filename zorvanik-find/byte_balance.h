#pragma once

#include "zorvanik-find/candidate.h"

// Sound and noise read as an indexed picture: unsigned 8-bit sound swings
// about 128, its silence, and signed or 16-bit sound and noise spread their
// bytes evenly, so the mean of their bytes is the middle of the byte range
// to within a step or two. A picture's indices seldom average out so: a
// palette is seldom used evenly from its first entry to its last. And a
// picture's pixels are the same as the next far more often than sound's
// samples or noise's bytes are.

// 1 for an indexed picture whose bytes average more than `balanced_mean_reach`
// from 127.5, or are the same as the next at least `alike_neighbours_share`
// of the time; else less the nearer they average to 127.5, down to 0.3
// there. 1 for a direct-colour picture. Measured on a few thousand bytes
// spread over it.
double balance_plausibility(FileBytes bytes, const Candidate& picture);

inline constexpr double balanced_mean_reach = 4;
inline constexpr double alike_neighbours_share = 0.3;

// How many times more often a byte of [first, end) is the same as the next
// than two of its bytes drawn at random are, less twice the spread that
// chance gives that count: below 1 for noise, however few values it uses,
// and more for a picture, whose neighbouring pixels are alike, grain and
// dithering too (a picture of many colours far more, one of few and fine
// grain some 1.1 times or more). 0 for fewer than two bytes.
double alike_beyond_chance(FileBytes bytes, ByteOffset first, ByteOffset end);
