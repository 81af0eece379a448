#pragma once

#include <cstddef>
#include <string>

#include "display/screen_model.h"

// The size of the terminal that a form draws on.
struct TerminalGeometry {
    int columns = 0;
    int rows = 0;
    // One cell in pixels; 0 when the terminal does not tell.
    int cell_width_px = 0;
    int cell_height_px = 0;
};

// One way of drawing the graphics screen on a terminal: half blocks
// (terminal_picture.h), sixels (terminal_sixel.h) or a kitty image
// (terminal_kitty.h). Each remembers what the terminal shows and sends only
// what the model changed since; the terminal backend takes the first form
// that the terminal can draw and that fits its size.
class DrawingForm {
  public:
    virtual ~DrawingForm() = default;

    // A terminal of this size whose screen shows nothing known yet: the
    // next present clears it and draws everything. False when the screen
    // does not fit in this form.
    virtual bool set_terminal_size(const TerminalGeometry& terminal) = 0;

    // Appends to `out` the bytes that bring the terminal up to date with
    // the model. Stops once `out` has grown by about `budget` bytes (each
    // form says how far past it); the rest follows on the next present.
    virtual void present(const ScreenModel& model, std::string& out, std::size_t budget) = 0;

    // What the last present did not get to.
    virtual bool pending() const = 0;
};
