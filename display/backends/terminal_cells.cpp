/*
 * Turns the looks wanted for cells into escape sequences and glyphs, appended to the caller's
 * string, and leaves out moves and colours already in force. For each cell that send_changes finds
 * different, send_cell moves the cursor, sets the colours, then writes one glyph. These steps
 * share a memory of the terminal's cursor and colours, which must match the bytes appended. A
 * reset comes first, as it sets the rectangle.
 */
#include "display/backends/terminal_cells.h"

#include "common/cp437.h"

namespace {

constexpr std::string_view upper_half_block = "\xE2\x96\x80";

void add_number(std::string& out, unsigned value) { out += std::to_string(value); }

// Bits above the lower 24 are dropped: 0xFF8000 gives 255;128;0, and terminal_background would
// give black, so set_colours tests a background for it first.
void add_rgb(std::string& out, std::uint32_t colour) {
    add_number(out, colour >> 16 & 0xFF);
    out += ';';
    add_number(out, colour >> 8 & 0xFF);
    out += ';';
    add_number(out, colour & 0xFF);
}

}  // namespace

void TerminalCells::reset(const Rectangle& cells, const CellLook& shown) {
    cells_ = cells;
    shown_.assign(static_cast<std::size_t>(cells.width) * cells.height, shown);
    cursor_column_ = 0;
    cursor_row_ = 0;
    foreground_known_ = false;
    background_known_ = false;
    terminal_colours_ = false;
}

// What the cells show is left as it was, so reset must have been given the look of a cleared cell.
void TerminalCells::clear_screen(std::string& out) {
    out += "\x1b[0m\x1b[2J";
    foreground_known_ = false;
    background_known_ = false;
    terminal_colours_ = true;
    // Forgetting the cursor makes the next move a full position.
    cursor_column_ = 0;
}

void TerminalCells::send_cell(int cell, const CellLook& look, std::string& out) {
    // With a width of 80, left 1 and top 1, cell 165 goes to column 6 of row 3.
    const int column = cells_.left + cell % cells_.width;
    const int row = cells_.top + cell / cells_.width;
    move_to(column, row, out);
    switch (look.shows) {
        case CellLook::Shows::character:
            set_colours(look.foreground, look.background, out);
            out += cp437_glyph(look.character);
            break;
        case CellLook::Shows::points:
            if (look.foreground == look.background) {
                // A blank in the background colour needs no foreground.
                set_colours(std::nullopt, look.background, out);
                out += ' ';
            } else {
                set_colours(look.foreground, look.background, out);
                out += upper_half_block;
            }
            break;
        case CellLook::Shows::image:
        case CellLook::Shows::unknown:
            set_terminal_colours(out);
            out += ' ';
            break;
    }
    // Without wrap the cursor stays in the last column.
    cursor_column_ = column < cells_.terminal_columns ? column + 1 : 0;
}

void TerminalCells::move_to(int column, int row, std::string& out) {
    if (cursor_column_ == column && cursor_row_ == row) return;
    // A step forward is relative, so it needs a known column: from 5 to 9 gives 4C, and a single
    // step leaves out the count, which defaults to 1.
    if (moves_ == CursorMoves::forward_within_row && cursor_column_ != 0 && cursor_row_ == row &&
        column > cursor_column_) {
        out += "\x1b[";
        if (column - cursor_column_ > 1)
            add_number(out, static_cast<unsigned>(column - cursor_column_));
        out += 'C';
    } else {
        out += "\x1b[";
        add_number(out, static_cast<unsigned>(row));
        out += ';';
        add_number(out, static_cast<unsigned>(column));
        out += 'H';
    }
    cursor_column_ = column;
    cursor_row_ = row;
}

void TerminalCells::set_colours(std::optional<Colour> foreground, Colour background,
                                std::string& out) {
    bool new_foreground = foreground && (!foreground_known_ || *foreground != foreground_);
    bool new_background = !background_known_ || background != background_;
    if (!new_foreground && !new_background) return;
    // Widened only after the early return, so an unchanged pair still sends nothing; a blank has
    // no foreground to add.
    if (changes_ == ColourChanges::whole_pair) {
        new_foreground = foreground.has_value();
        new_background = true;
    }
    out += "\x1b[";
    if (new_foreground) {
        out += "38;2;";
        add_rgb(out, *foreground);
        foreground_ = *foreground;
        foreground_known_ = true;
        if (new_background) out += ';';
    }
    if (new_background) {
        if (background == CellLook::terminal_background) {
            out += "49";
        } else {
            out += "48;2;";
            add_rgb(out, background);
        }
        background_ = background;
        background_known_ = true;
    }
    out += 'm';
    terminal_colours_ = false;
}

void TerminalCells::set_terminal_colours(std::string& out) {
    if (terminal_colours_) return;
    out += "\x1b[0m";
    foreground_known_ = false;
    background_known_ = false;
    terminal_colours_ = true;
}
