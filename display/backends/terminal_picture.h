#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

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

class TerminalPicture {
public:
    // A terminal of this size whose screen shows nothing known yet; the
    // next present clears it and draws everything.
    void set_terminal_size(int columns, int rows);
    const TerminalLayout& layout() const { return layout_; }

    // Appends to `out` the bytes that bring the terminal up to date with
    // the model. Stops after the cell that takes `out` past `budget` more
    // bytes; the rest follows on the next present (see pending()).
    void present(const ScreenModel& model, std::string& out, std::size_t budget);

    // Cells that the last present did not get to.
    bool pending() const { return pending_; }

private:
    // A colour as 0xRRGGBB, or the terminal's own background.
    using Colour = std::uint32_t;
    static constexpr Colour terminal_background = 0xFF000000u;
    static constexpr std::int16_t no_text = -1;

    // What one terminal cell shows: two points, or a character of the text
    // layer (in `upper` on `lower`).
    struct Look {
        Colour upper = 0;
        Colour lower = 0;
        std::int16_t text = no_text;
        bool known = false;

        friend bool operator==(const Look&, const Look&) = default;
    };

    void take_palette(const ScreenModel& model);
    void compute_points(const ScreenModel& model, int first_x, int end_x, int first_y, int end_y);
    void compute_changed_points(const ScreenModel& model);
    void compute_text(const ScreenModel& model);
    Look look_of(int cell) const;
    void send_cell(int cell, const Look& look, std::string& out);
    void move_to(int column, int row, std::string& out);
    // Sets the colours that differ from those in force; no foreground for
    // a cell that shows none.
    void set_colours(std::optional<Colour> foreground, Colour background, std::string& out);

    TerminalLayout layout_;
    // The points of the screen that each drawn point averages: from
    // x_start[i] up to x_start[i + 1] (at least one), and the same for y.
    std::vector<int> x_start_;
    std::vector<int> y_start_;
    std::vector<Colour> points_;       // width x height drawn points
    std::vector<std::int16_t> text_;   // per cell, the character shown over the picture
    std::vector<Look> shown_;          // per cell, what the terminal shows
    Colour palette_[palette_entries]{};
    Colour text_colour_ = 0;
    Colour text_background_ = 0;

    bool redraw_all_ = true;
    bool clear_screen_ = true;
    bool pending_ = false;
    ChangeCount seen_ = 0;

    // The terminal's cursor and colours as our output left them; column 0
    // when not known.
    int cursor_column_ = 0;
    int cursor_row_ = 0;
    bool foreground_known_ = false;
    bool background_known_ = false;
    Colour foreground_ = 0;
    Colour background_ = 0;
};
