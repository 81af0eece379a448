#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "display/backends/drawing_form.h"
#include "display/backends/terminal_cells.h"
#include "display/readable_text.h"
#include "display/screen_model.h"

// The graphics screen as an image of the kitty graphics protocol, for
// terminals known to draw it: the whole screen goes as one PNG of its
// 320x200 points, which the terminal scales over the cells that a whole
// factor of it covers, centred. Each image replaces the one before (they
// share one id), and one goes only when the model changed.
//
// The text layer's characters are also written as terminal text, since the
// scaled glyphs may be too small to read: below the image where the
// terminal has the rows, else over it (then the image lies below the text
// and shows the text's cells without their glyphs).

// Takes the image off the screen and frees it; the answer is suppressed.
inline constexpr std::string_view kitty_image_deletion = "\x1b_Ga=d,d=I,i=320200,q=2\x1b\\";

// Whether the terminal is known to draw kitty images, from the environment
// alone (asking would be seen: a terminal that does not know the question
// may show it, and tmux changes its pane title on it). Never inside tmux or
// screen, which pass no images on, and whose environment still names the
// terminal they were started from.
using EnvironmentLookup = std::function<const char*(const char* name)>;
bool kitty_graphics_known(const EnvironmentLookup& variable);

class TerminalKitty final : public DrawingForm {
  public:
    // The terminal's size in cells and the size of one cell in pixels.
    // False when the screen does not fit once (the caller then draws
    // otherwise). The next present clears the screen and draws everything.
    bool set_terminal_size(int columns, int rows, int cell_width_px, int cell_height_px);
    bool set_terminal_size(const TerminalGeometry& terminal) override {
        return set_terminal_size(terminal.columns, terminal.rows, terminal.cell_width_px,
                                 terminal.cell_height_px);
    }
    int factor() const { return factor_; }

    // Appends to `out` the image, when the model changed since the last
    // present, and the text cells that differ from what the terminal
    // shows. The image goes whole, however long; cells stop once `out` has
    // grown by `budget` bytes, and the rest follows on the next present
    // (see pending()).
    void present(const ScreenModel& model, std::string& out, std::size_t budget) override;
    bool pending() const override { return pending_; }

  private:
    static constexpr std::int16_t no_text = -1;

    void compute_text(const ScreenModel& model);
    void send_image(const ScreenModel& model, std::string& out);
    void paint_text_background(std::vector<std::uint8_t>& points,
                               std::array<PaletteColour, palette_entries>& palette) const;
    // What the cell shows: the image, or a character of the text layer in
    // the text colours.
    CellLook look_of(int cell) const;

    int columns_ = 0;
    int rows_ = 0;
    int factor_ = 0;
    // The image in cells, and the terminal column and row (from 1) of its
    // top-left cell; the row moves up to make room for the text below.
    int image_columns_ = 0;
    int image_rows_ = 0;
    int left_ = 1;
    int top_ = 1;

    std::vector<std::int16_t> text_;  // per terminal cell, the character shown over the image
    // Runs of text-layer cells that the image shows without their glyphs,
    // since the text over it stands for them.
    struct Painted {
        int text_row;
        int first;  // text columns
        int last;
    };
    std::vector<Painted> painted_;
    // The text rows (from 1) that have shown characters at this size.
    std::array<bool, text_rows + 1> rows_with_text_{};
    TextColours text_colours_;

    bool clear_screen_ = true;
    bool redraw_all_ = true;
    bool pending_ = false;
    ChangeCount seen_ = 0;
    // The cells of the whole terminal, a few of them text.
    TerminalCells cells_{TerminalCells::CursorMoves::to_position,
                         TerminalCells::ColourChanges::whole_pair};
};
