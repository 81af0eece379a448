#pragma once

#include "zorvanik-find/candidate.h"

// The direct-colour picture that an indexed one of an even width may be:
// colour words read as one byte a pixel line up row under row as well, at
// twice the width. True, with `words` the same rows at half as many pixels
// a row (from the first high byte, its score 0), when the bytes at one
// parity all have their top bit clear, as the high bytes of colour words
// have, and those at the other often do not; false else, also for an odd
// width or fewer than 8 pixels a row.
bool direct_reading_of(FileBytes bytes, const Candidate& indexed, Candidate& words);

// Which parity of the bytes from `first` to `end` holds colour words' high
// bytes: 0 or 1 (from `first`) when all the bytes at it have their top bit
// clear and at least a tenth of those at the other do not, else -1. Told
// from a few thousand byte pairs spread over the stretch.
int high_byte_parity(FileBytes bytes, ByteOffset first, ByteOffset end);

// Colour words read as an indexed picture rank after pictures: a picture's
// indices are not all below 128 at one parity and often not at the other.
// `colour_words_weight` for an indexed picture whose bytes are so
// (high_byte_parity), else 1; 1 for a direct-colour picture.
double words_plausibility(FileBytes bytes, const Candidate& picture);

inline constexpr double colour_words_weight = 0.3;
