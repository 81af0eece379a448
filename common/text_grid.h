#pragma once

#include <cstdint>
#include <string_view>

// A grid of character cells with a text position, as the console prints
// into it. The console's own text screen is one; the display's text layer
// on the graphics screen is another, which takes over while that screen is
// in use.
//
// Rows and columns count from 1. The text window is rows 1 to rows() - 1;
// the bottom row lies outside it. After a character in the last column
// the column is columns() + 1, the past-the-edge state, until the next
// character (which goes to column 1 of the next row) or line end.
struct TextPosition {
    int row;
    int column;

    friend bool operator==(TextPosition, TextPosition) = default;
};

class TextGrid {
  public:
    virtual ~TextGrid() = default;

    virtual int columns() const = 0;
    virtual int rows() const = 0;
    virtual TextPosition position() const = 0;
    // Sets the text position; the caller has checked it (column may be
    // columns() + 1 only to restore a past-the-edge state).
    virtual void set_position(TextPosition position) = 0;

    // Draws the glyph of `code` at the text position (wrapping first from
    // the past-the-edge state) and moves one column right.
    virtual void write_glyph(std::uint8_t code) = 0;
    // The same for each code of a run that holds no control code; a grid
    // may draw a run that fits in the row at once.
    virtual void write_glyphs(std::string_view codes) {
        for (char code : codes) write_glyph(static_cast<std::uint8_t>(code));
    }
    // Column 1 of the next row; from the last row of the window, or the
    // bottom row, the window scrolls up and the position is its last row.
    virtual void end_line() = 0;
    // Blanks the text window.
    virtual void clear_window() = 0;
    // The codes 9, 11, 12 and 28 to 31 (cursor controls and tab). The
    // default applies them with the operations above; a grid that keeps
    // control bytes (redirected output) writes the byte as well.
    virtual void apply_control(std::uint8_t code);
};
