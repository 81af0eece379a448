#pragma once

#include "zorvanik-find/candidate.h"

// A table of fixed-size records read as an indexed picture: each field of a
// record keeps to its own place in every record, so a byte is the same as
// the one a record on in some places of the record (a high byte, a flag,
// a 0 of a wide number) and seldom in others. A picture's pixels are alike
// a few pixels on about as often wherever they stand.

// 1 for an indexed picture whose bytes, at any record size from 2 to 8 (and
// less than half its width), are alike the byte a record on about as
// often in every place of the record; less the more one place is alike
// and another not, down to `record_table_weight` once they differ by
// `record_spread_full` or more. 1 for a direct-colour picture, whose colour
// words are two-byte records of their own. Measured on a few thousand
// bytes spread over it.
double record_plausibility(FileBytes bytes, const Candidate& picture);

inline constexpr double record_spread_free = 0.5;
inline constexpr double record_spread_full = 0.8;
inline constexpr double record_table_weight = 0.3;
