#pragma once

#include "zorvanik-find/candidate.h"

// Palettes are often made in the order the colours first appear: the
// picture's first pixel is then index 0 and each new index the next one up.
// That tells its first pixel to the byte where its rows cannot.

inline constexpr ByteOffset first_seen_reach = 16;
inline constexpr int first_seen_values = 8;

// Of the starts up to `first_seen_reach` bytes either side of an indexed
// picture's header, the first from which its first `first_seen_values` new
// indices (within its first four rows) come exactly as 0, 1, 2 and on; the
// header is moved there when there is one and the picture still ends in the
// file. A direct-colour picture is left as it is.
void snap_to_first_seen_order(FileBytes bytes, Candidate& picture);
