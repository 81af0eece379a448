#pragma once

#include "zorvanik-find/candidate.h"

// Game files often put a picture's width and height, two 16-bit numbers in
// either byte order, just before its first pixel. When they are there near
// the header found, they tell the header and height exactly. (The height
// found may be far more than theirs: rows that go on into other data of
// the same width after the picture. Hardly less.)

inline constexpr ByteOffset size_fields_reach = 16;
inline constexpr int size_fields_lowest = 4;
inline constexpr int size_fields_taller = 16;
inline constexpr int size_fields_slant = 4;

// Of the headers up to `size_fields_reach` bytes either side of the
// picture's, nearest first, the first just after a width within
// `size_fields_slant` of the picture's (a picture that lines up a pixel or
// two off its width, on a slant) and a height from `size_fields_lowest` to
// `size_fields_taller` more than its own, with the picture then ending in
// the file: the header, width and height are moved there. Fields whose numbers read the same a byte
// on in the other byte order leave the first byte between the two readings
// to the picture when it is the same as the pixel below it and the later
// reading's last byte is not the same as the one above it; to the fields
// when the other way round.
void snap_to_size_fields(FileBytes bytes, Candidate& picture);

// Fields further off tell the header too when the picture they give ends
// exactly where its rows were found to end (`end`, found on its own from
// the header): rows found to go on before the picture (other data of its
// width, a flat top) then leave the fields inside them. Of the headers from
// a row before the picture's up to that end, nearest first, the first just
// after its width and a height of at least `size_fields_lowest` that make
// the picture end there: the header and height are moved there. True when
// they were.
bool snap_to_fields_ending_at(FileBytes bytes, Candidate& picture, ByteOffset end);
