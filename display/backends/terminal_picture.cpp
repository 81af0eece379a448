/*
 * Scales the screen into a grid of averaged colours and lays its characters over it as plain text.
 * A size must be set first: it fixes the layout, the tables from drawn points to screen points,
 * and the buffers. Each present then refreshes points_ and text_ as far as the model's change
 * counts call for it, and gives cells_ a way to ask look_of what a cell shows. seen_ holds the
 * change count that the buffers reflect.
 */
#include "display/backends/terminal_picture.h"

#include <algorithm>
#include <cstdlib>

namespace {

// Drawn point i of `count` stands for the screen points from starts[i] up
// to starts[i + 1], and for starts[i] alone when that range is empty (a
// point repeated by a whole factor).
std::vector<int> box_starts(int count, int screen_size) {
    // One entry more than there are points, so that box_end can read starts[i + 1] for the last
    // one. For 76 points over 320 the starts run 0, 4, 8, 12, 16, 21 and end at 320; for 640
    // points they begin 0, 0, 1, 1.
    std::vector<int> starts(static_cast<std::size_t>(count) + 1);
    for (int i = 0; i <= count; ++i)
        starts[i] = static_cast<int>(static_cast<long>(i) * screen_size / count);
    return starts;
}

int box_end(const std::vector<int>& starts, int i) {
    return std::max(starts[i + 1], starts[i] + 1);
}

// The drawn points whose boxes meet the screen points [first, end).
std::pair<int, int> drawn_range(const std::vector<int>& starts, int first, int end) {
    // Both loops rely on the starts never falling. With starts 0, 4, 8, 12, 16 and the screen
    // points [8, 16), the boxes [0, 4) and [4, 8) are skipped and the result is {2, 4}.
    const int count = static_cast<int>(starts.size()) - 1;
    int from = 0;
    while (from < count && box_end(starts, from) <= first) ++from;
    int to = from;
    while (to < count && starts[to] < end) ++to;
    return {from, to};
}

}  // namespace

TerminalLayout lay_out_picture(int columns, int rows) {
    TerminalLayout layout;
    layout.columns = std::max(columns, 1);
    layout.rows = std::max(rows, 1);
    // A terminal row holds two drawn points, hence twice the rows. 700 by 220 cells give min(2,
    // 2), a picture of 640 by 400 points.
    const int whole_factor =
        std::min(layout.columns / screen_width_px, 2 * layout.rows / screen_height_px);
    if (whole_factor >= 1) {
        layout.width = screen_width_px * whole_factor;
        layout.height = screen_height_px * whole_factor;
    } else {
        // 80 by 24 cells give min(80, 48 * 320 / 200) = 76 points across and 47 down. The lower
        // bound of 1 keeps the divisors in box_starts and look_of above zero.
        layout.width = std::max(
            1, std::min(layout.columns, 2 * layout.rows * screen_width_px / screen_height_px));
        layout.height = std::max(1, layout.width * screen_height_px / screen_width_px);
    }
    layout.left = 1 + (layout.columns - layout.width) / 2;
    layout.top = 1 + (layout.rows - layout.cell_rows()) / 2;
    return layout;
}

void TerminalPicture::set_terminal_size(int columns, int rows) {
    layout_ = lay_out_picture(columns, rows);
    x_start_ = box_starts(layout_.width, screen_width_px);
    y_start_ = box_starts(layout_.height, screen_height_px);
    points_.assign(static_cast<std::size_t>(layout_.width) * layout_.height, 0);
    text_.assign(static_cast<std::size_t>(layout_.width) * layout_.cell_rows(), no_text);
    cells_.reset({layout_.width, layout_.cell_rows(), layout_.left, layout_.top, layout_.columns},
                 CellLook{});
    // The buffers hold nothing of the model yet, so the next present must fill them whatever the
    // change count says.
    redraw_all_ = true;
    clear_screen_ = true;
    pending_ = false;
}

void TerminalPicture::present(const ScreenModel& model, std::string& out, std::size_t budget) {
    if (layout_.width == 0) return;
    bool changed = false;
    if (redraw_all_ || model.change_count() != seen_) {
        // A new palette can recolour any point, so all are averaged again; otherwise the cells
        // changed since seen_ are enough. seen_ may move on only after this, since the palette
        // test and compute_changed_points both compare with it.
        if (redraw_all_ || model.palette_changed_at() > seen_) {
            take_palette(model);
            compute_points(model, 0, layout_.width, 0, layout_.height);
        } else {
            compute_changed_points(model);
        }
        compute_text(model);
        seen_ = model.change_count();
        redraw_all_ = false;
        changed = true;
    }
    if (!changed && !pending_ && !clear_screen_) return;

    const std::size_t limit = out.size() + budget;
    if (clear_screen_) {
        cells_.clear_screen(out);
        clear_screen_ = false;
    }
    pending_ = cells_.send_changes([this](int cell) { return look_of(cell); }, out, limit);
}

void TerminalPicture::take_palette(const ScreenModel& model) {
    for (int entry = 0; entry < palette_entries; ++entry)
        palette_[entry] = rgb_of(model.palette_entry(entry));
    const TextColours text = readable_text_colours(model);
    text_colour_ = text.foreground;
    text_background_ = text.background;
}

void TerminalPicture::compute_points(const ScreenModel& model, int first_x, int end_x, int first_y,
                                     int end_y) {
    const std::uint8_t* screen = model.points();
    for (int j = first_y; j < end_y; ++j) {
        const int y0 = y_start_[j];
        const int y1 = box_end(y_start_, j);
        for (int i = first_x; i < end_x; ++i) {
            const int x0 = x_start_[i];
            const int x1 = box_end(x_start_, i);
            unsigned red = 0;
            unsigned green = 0;
            unsigned blue = 0;
            for (int y = y0; y < y1; ++y) {
                const std::uint8_t* line = screen + y * screen_width_px;
                for (int x = x0; x < x1; ++x) {
                    const Colour colour = palette_[line[x]];
                    red += colour >> 16 & 0xFF;
                    green += colour >> 8 & 0xFF;
                    blue += colour & 0xFF;
                }
            }
            // box_end gives at least one point each way, so count is never 0. Adding half rounds
            // to the nearest: red 255 and 0 over two points give (255 + 1) / 2 = 128.
            const auto count = static_cast<unsigned>((x1 - x0) * (y1 - y0));
            const unsigned half = count / 2;
            points_[static_cast<std::size_t>(j) * layout_.width + i] =
                (red + half) / count << 16 | (green + half) / count << 8 | (blue + half) / count;
        }
    }
}

void TerminalPicture::compute_changed_points(const ScreenModel& model) {
    for (int row = 1; row <= text_rows; ++row) {
        for (int column = 1; column <= text_columns; ++column) {
            if (model.cell_changed_at(row, column) <= seen_) continue;
            // A box may straddle two cells. It is averaged whole whichever of them changed, so the
            // order of the cells does not matter.
            const auto [first_x, end_x] =
                drawn_range(x_start_, (column - 1) * cell_size_px, column * cell_size_px);
            const auto [first_y, end_y] =
                drawn_range(y_start_, (row - 1) * cell_size_px, row * cell_size_px);
            compute_points(model, first_x, end_x, first_y, end_y);
        }
    }
}

// Each run of characters on a text row is written as plain text from where
// the run begins on the picture, on the terminal row through the middle of
// the text row. The terminal cells that the run's cells cover (those whose
// middle lies in them) are blanked in the text background first, so no
// scaled glyph remains around the text.
void TerminalPicture::compute_text(const ScreenModel& model) {
    std::fill(text_.begin(), text_.end(), no_text);
    const long width = layout_.width;
    const long height = layout_.height;
    const int cell_rows = layout_.cell_rows();

    struct Placed {
        TextRun run;
        int row;    // terminal row of the text, from 0
        int start;  // terminal column of the first character, from 0
    };
    // All runs are blanked before any character is written, since on a small picture the blanks of
    // one run may fall on the terminal row of another and would wipe its characters.
    std::vector<Placed> placed;
    for (const TextRun& run : find_text_runs(model)) {
        const long middle_y = (run.row - 1) * cell_size_px + cell_size_px / 2;
        const Placed text{
            run, static_cast<int>(middle_y * height / screen_height_px / 2),
            static_cast<int>((run.first - 1) * cell_size_px * width / screen_width_px)};
        placed.push_back(text);

        // Blank the covered cells: a terminal row whose middle (between its
        // two points) lies in the text row, a column whose middle lies in
        // the run.
        const long top = (run.row - 1) * cell_size_px;
        const long bottom = run.row * cell_size_px;
        const long left = (run.run_first - 1) * cell_size_px;
        const long right = run.run_last * cell_size_px;
        for (int t = 0; t < cell_rows; ++t) {
            // The middle of terminal row t lies 2t + 1 drawn points down, or (2t + 1) * 200 /
            // height screen points. Both sides are multiplied by height to avoid rounding: at
            // height 47, row 1 gives 600, compared with top * 47. The row that the text goes on is
            // blanked even if its middle lies outside.
            const long middle = (2L * t + 1) * screen_height_px;  // in units of 1/height
            if ((middle < top * height || middle >= bottom * height) && t != text.row) continue;
            for (int i = 0; i < layout_.width; ++i) {
                const long centre = (2L * i + 1) * screen_width_px;  // in units of 1/(2 width)
                if (centre < 2 * left * width || centre >= 2 * right * width) continue;
                text_[static_cast<std::size_t>(t) * width + i] = ' ';
            }
        }
    }
    for (const Placed& text : placed) {
        for (int column = text.run.first; column <= text.run.last; ++column) {
            // Characters advance one terminal column each, whatever the scale, so on a narrow
            // picture a run may reach the right edge and is cut there.
            const int at = text.start + column - text.run.first;
            if (at >= layout_.width) break;
            const std::uint8_t code = *model.cell_character(text.run.row, column);
            text_[static_cast<std::size_t>(text.row) * width + at] =
                is_blank_character(code) ? ' ' : code;
        }
    }
}

CellLook TerminalPicture::look_of(int cell) const {
    if (text_[cell] != no_text) {
        return {CellLook::Shows::character, text_colour_, text_background_,
                static_cast<std::uint8_t>(text_[cell])};
    }
    const int column = cell % layout_.width;
    // At width 76, cell 153 is row 2, column 1, and shows drawn rows 4 and 5. With an odd height
    // such as 47 the last row of cells has no lower points and takes the terminal's background
    // there.
    const int upper_row = cell / layout_.width * 2;
    const Colour upper = points_[static_cast<std::size_t>(upper_row) * layout_.width + column];
    const Colour lower =
        upper_row + 1 < layout_.height
            ? points_[static_cast<std::size_t>(upper_row + 1) * layout_.width + column]
            : CellLook::terminal_background;
    return {CellLook::Shows::points, upper, lower};
}
