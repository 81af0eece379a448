#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "display/backends/drawing_form.h"
#include "display/readable_text.h"
#include "display/screen_model.h"

// The graphics screen as a sixel image, for terminals that draw sixels:
// the palette goes straight into the colour registers, each point becomes
// a square of `factor` by `factor` pixels, and the image is centred on the
// terminal, clear of its last row so that drawing it never scrolls.
//
// The image is sent in strips of one terminal row: a strip goes again only
// when points under it changed (then from the first to the last changed
// terminal column), or the palette did. The status text shows in colours
// that can be read (readable_text.h).
class TerminalSixel final : public DrawingForm {
  public:
    // The terminal's size in cells and the size of one cell in pixels.
    // False when the screen does not fit once (the caller then draws
    // otherwise).
    bool set_terminal_size(int columns, int rows, int cell_width_px, int cell_height_px);
    bool set_terminal_size(const TerminalGeometry& terminal) override {
        return set_terminal_size(terminal.columns, terminal.rows, terminal.cell_width_px,
                                 terminal.cell_height_px);
    }
    int factor() const { return factor_; }

    // Appends the strips that changed since the last present to `out`,
    // stopping after the strip that takes it past `budget` more bytes.
    void present(const ScreenModel& model, std::string& out, std::size_t budget) override;
    bool pending() const override { return pending_; }

    // The pixels [x0, x1) x [y0, y1) of the scaled screen as one sixel
    // image with transparent gaps, defining the colours that it uses.
    void encode(const ScreenModel& model, int x0, int x1, int y0, int y1, std::string& out) const;

  private:
    struct Strip {
        bool dirty = true;
        int first_column = 0;  // the terminal columns to send, from 0
        int end_column = 0;
    };

    // The status text goes in an image of its own over the picture's strip
    // while the palette hides it, so that its two colours take no
    // register of the palette's.
    enum class Layer { picture, text };
    void encode_layer(const ScreenModel& model, Layer layer, int x0, int x1, int y0, int y1,
                      std::string& out) const;
    // The register of point (x, y) in the layer, or -1 for none.
    int register_at(const ScreenModel& model, Layer layer, int x, int y) const;
    bool has_text_cells(int x0, int x1, int y0, int y1) const;
    void move_to_strip(int strip, int first_column, std::string& out) const;
    void mark_changes(const ScreenModel& model, const TextCellMask& text_cells);
    void mark(int strip, int first_column, int end_column);

    int columns_ = 0;
    int rows_ = 0;
    int cell_width_px_ = 1;
    int cell_height_px_ = 1;
    int factor_ = 0;
    int width_px_ = 0;  // the scaled screen
    int height_px_ = 0;
    int left_ = 1;  // the terminal cell of its top-left corner
    int top_ = 1;
    int image_columns_ = 0;
    std::vector<Strip> strips_;
    TextColours text_colours_;
    TextCellMask text_cells_{};
    bool clear_screen_ = true;
    bool redraw_all_ = true;
    bool pending_ = false;
    ChangeCount seen_ = 0;
};
