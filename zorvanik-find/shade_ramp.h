#pragma once

#include "zorvanik-find/candidate.h"

// Games keep tables of shading ramps, each a colour's shades from black up,
// for lighting. Any picture whose indices rise with its brightness looks
// natural through one ramp, as a picture of one hue; a picture's own
// palette holds the colours of many hues it was drawn in. A palette's
// likeness to a ramp tells the two apart where the picture looks about as
// natural through both.

// Of the steps from each of the first `entries` entries of the palette at
// `offset` to the next, the share that stay on a ramp: to black (where the
// next ramp starts), from black, or to a brighter shade of the same hue
// (each level the one before times the rise in brightness, to a quarter of
// a level and the rounding of both). Words past the file's end are not
// looked at.
double shade_step_share(FileBytes bytes, ByteOffset offset, int entries);
