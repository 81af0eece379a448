#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "common/key.h"
#include "zorvanik/inspector_state.h"

// A held key asks for views faster than they can be drawn. A linear view
// that the key already waiting replaces entirely need not be drawn: when
// that key moves the header to a new one at the same width and the view
// there plots every point that this one would, every point this one would
// plot is painted over again before anything could show it. The view's
// status lines are still printed, and the key loop's state moves on as
// after a drawing, so that every byte of output, every snapshot and the
// last screen are those of drawing each view.
//
// This holds while no other program shrinks the data file in the short
// time between the size asked here and the next view.

// The header that `key` leads to from `header` in the key loop, the step
// worked out as the loop works it out and stored the same way, then raised
// to 0; nothing for a key that is no header key, or where the step could
// end the program (such as an Overflow) or leaves 32 bits.
std::optional<PositionCounter> header_after_key(const Key& key, PositionCounter header,
                                                float width);

// Whether the linear view at `next_header` plots every point that the one
// at `header` plots, both at `width` on a file of `size_bytes`. Only for
// views that are worked out in whole numbers, where the points are known
// without drawing them.
enum class Coverage { covers, falls_short };
Coverage next_view_coverage(PositionCounter header, PositionCounter next_header, float width,
                            std::int32_t size_bytes);

// The key loop's drawing of the linear view at the header: the view, or,
// when the key waiting replaces it entirely, only what the drawing leaves
// behind (see draw_covered_linear_view). With every picture shown
// (PictureSkipping::show_every) always the view.
void draw_linear_view_unless_replaced();
