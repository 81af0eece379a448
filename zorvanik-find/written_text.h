#pragma once

#include "zorvanik-find/candidate.h"

// Text read as an indexed picture (a stretch of messages beside padding
// lines up at any width where its 0 bytes do): nearly all its bytes but
// the 0s are printable characters, many of them spaces and most letters.
// A picture's indices are seldom all in that range, and where they are,
// the value 32 is not among the commonest with the letters' values around
// it.

// `written_text_weight` for an indexed picture whose bytes other than 0 are
// at least `printable_share` printable characters, at least `space_share`
// spaces and at least `letter_share` letters; else 1, and 1 for a
// direct-colour picture. Measured on a few thousand bytes spread over it.
double text_plausibility(FileBytes bytes, const Candidate& picture);

// Whether the bytes from `first` to `end`, every `step`th, are text so.
bool reads_as_text(FileBytes bytes, ByteOffset first, ByteOffset end, ByteOffset step = 1);

inline constexpr double printable_share = 0.9;
inline constexpr double space_share = 0.08;
inline constexpr double letter_share = 0.5;
inline constexpr double written_text_weight = 0.3;
