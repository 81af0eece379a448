/*
 * Sizes the window and places the picture in it. Both functions try whole multiples of 320x200
 * first and turn to the fractional size of the same shape only when the factor comes out below 1.
 */
#include "display/window_layout.h"

#include <algorithm>

#include "display/screen_model.h"

namespace {

// The largest size of the screen's shape within `area`, at least 1x1.
PixelSize largest_of_screen_shape(PixelSize area) {
    const long width = std::max(area.width_px, 1);
    const long height = std::max(area.height_px, 1);
    // Comparing cross products avoids fractions: for 300x300, 60000 <= 96000, so the width is the
    // limit and the result is 300x187.
    if (width * screen_height_px <= height * screen_width_px) {
        return {static_cast<int>(width),
                static_cast<int>(std::max(1L, width * screen_height_px / screen_width_px))};
    }
    return {static_cast<int>(std::max(1L, height * screen_width_px / screen_height_px)),
            static_cast<int>(height)};
}

int whole_factor_within(PixelSize area) {
    return std::min(area.width_px / screen_width_px, area.height_px / screen_height_px);
}

}  // namespace

PixelSize initial_window_size(PixelSize usable, WindowBorders borders) {
    // Borders larger than the usable area make the room negative; the factor is then below 1 and
    // the fallback raises both sides to at least 1.
    const PixelSize room{usable.width_px - borders.left_px - borders.right_px,
                         usable.height_px - borders.top_px - borders.bottom_px};
    const int factor = whole_factor_within(room);
    if (factor >= 1) return {screen_width_px * factor, screen_height_px * factor};
    return largest_of_screen_shape(room);
}

PixelRect fit_picture(PixelSize area) {
    const int factor = whole_factor_within(area);
    const PixelSize size = factor >= 1
                               ? PixelSize{screen_width_px * factor, screen_height_px * factor}
                               : largest_of_screen_shape(area);
    // A 1000x700 area takes factor 3, so 960x600 starts at (20, 50).
    return {(area.width_px - size.width_px) / 2, (area.height_px - size.height_px) / 2,
            size.width_px, size.height_px};
}
