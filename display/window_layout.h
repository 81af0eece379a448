#pragma once

// Where the graphics screen goes in a window: pure arithmetic, so that the
// window backend's choices can be checked without a display.
//
// Whole factors keep every point the same size, so the 8x8 glyphs of the
// status lines keep even strokes; a fraction is taken only where not even
// one point per screen point fits.

struct PixelSize {
    int width_px = 0;
    int height_px = 0;

    friend bool operator==(const PixelSize&, const PixelSize&) = default;
};

struct PixelRect {
    int x_px = 0;
    int y_px = 0;
    int width_px = 0;
    int height_px = 0;

    friend bool operator==(const PixelRect&, const PixelRect&) = default;
};

// The window manager's frame around the drawing area.
struct WindowBorders {
    int top_px = 0;
    int left_px = 0;
    int bottom_px = 0;
    int right_px = 0;
};

// The drawing area of a new window on a display whose usable area (the
// desktop without its panels) is `usable`: the screen at the largest whole
// factor at which it and the frame fit there, else the largest size of the
// screen's shape that fits, at least 1x1.
PixelSize initial_window_size(PixelSize usable, WindowBorders borders);

// The picture in a drawing area of `area`: the largest whole factor that
// fits, centred, the rest left black; when not even 1x fits, the largest
// size of the screen's shape that fits, centred.
PixelRect fit_picture(PixelSize area);
