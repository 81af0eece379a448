#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "display/backends/drawing_form.h"
#include "display/backends/terminal_cells.h"
#include "display/readable_text.h"
#include "display/screen_model.h"

// The graphics screen drawn in terminal text cells: each cell shows two
// points stacked, the upper one as the foreground colour of an upper half
// block and the lower one as the background, in 24-bit colour. The screen
// is scaled to fit the terminal and centred. The characters of the text
// layer are also written as terminal text at their places on the picture,
// since scaled-down glyphs cannot be read.
//
// The picture remembers what the terminal shows and sends only the cells
// that differ from the model, so a second present of the same screen sends
// nothing and a palette change costs the cells whose colours it changes.

// Where the picture lies on a terminal of `columns` by `rows` cells.
struct TerminalLayout {
    int columns = 0;
    int rows = 0;
    // The picture's size in drawn points: one per terminal column, two per
    // terminal row.
    int width = 0;
    int height = 0;
    // The terminal column and row (from 1) of its top-left cell.
    int left = 1;
    int top = 1;

    int cell_rows() const { return (height + 1) / 2; }
};

// The screen scaled by the largest factor that fits, keeping its shape: a
// whole factor when the terminal can hold the screen at least once, else
// the largest fraction.
TerminalLayout lay_out_picture(int columns, int rows);

class TerminalPicture final : public DrawingForm {
  public:
    // A terminal of this size whose screen shows nothing known yet; the
    // next present clears it and draws everything.
    void set_terminal_size(int columns, int rows);
    // Half blocks fit every size.
    bool set_terminal_size(const TerminalGeometry& terminal) override {
        set_terminal_size(terminal.columns, terminal.rows);
        return true;
    }
    const TerminalLayout& layout() const { return layout_; }

    // Appends to `out` the bytes that bring the terminal up to date with
    // the model. Stops after the cell that takes `out` past `budget` more
    // bytes; the rest follows on the next present (see pending()).
    void present(const ScreenModel& model, std::string& out, std::size_t budget) override;

    // Cells that the last present did not get to.
    bool pending() const override { return pending_; }

  private:
    using Colour = CellLook::Colour;
    static constexpr std::int16_t no_text = -1;

    void take_palette(const ScreenModel& model);
    void compute_points(const ScreenModel& model, int first_x, int end_x, int first_y, int end_y);
    void compute_changed_points(const ScreenModel& model);
    void compute_text(const ScreenModel& model);
    // What the cell shows: two points, or a character of the text layer
    // (in the text colour on its background).
    CellLook look_of(int cell) const;

    TerminalLayout layout_;
    // The points of the screen that each drawn point averages: from
    // x_start[i] up to x_start[i + 1] (at least one), and the same for y.
    std::vector<int> x_start_;
    std::vector<int> y_start_;
    std::vector<Colour> points_;      // width x height drawn points
    std::vector<std::int16_t> text_;  // per cell, the character shown over the picture
    Colour palette_[palette_entries]{};
    Colour text_colour_ = 0;
    Colour text_background_ = 0;

    // Many small cells: a step forward within a row is shorter than a
    // position.
    TerminalCells cells_{TerminalCells::CursorMoves::forward_within_row,
                         TerminalCells::ColourChanges::by_field};

    bool redraw_all_ = true;
    bool clear_screen_ = true;
    bool pending_ = false;
    ChangeCount seen_ = 0;
};
