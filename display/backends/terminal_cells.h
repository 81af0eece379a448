#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// What one terminal cell shows, as a drawing form wants it.
struct CellLook {
    enum class Shows : std::uint8_t {
        unknown,    // nothing known: never equal to a look that is sent
        image,      // an image drawn under the cell, in the terminal's own colours
        points,     // two points stacked: an upper half block, or a blank when they agree
        character,  // a character of the text layer
    };
    // A colour as 0xRRGGBB, or the terminal's own background.
    using Colour = std::uint32_t;
    static constexpr Colour terminal_background = 0xFF000000u;

    Shows shows = Shows::unknown;
    // The upper point and the lower one, or the character's colour and
    // its background.
    Colour foreground = 0;
    Colour background = 0;
    std::uint8_t character = 0;

    friend bool operator==(const CellLook&, const CellLook&) = default;
};

// The terminal cells that a drawing form writes text into: what each cell
// of a rectangle shows, and where the cursor and which colours our output
// left. A form says what every cell should show; the writer sends only the
// cells that differ, so a second present of the same screen sends nothing.
class TerminalCells {
  public:
    // How the cursor gets to the next cell to send.
    enum class CursorMoves {
        to_position,         // always by row and column
        forward_within_row,  // a step forward when it stays on the row
    };
    // How a cell's colours are set when they differ from those in force.
    enum class ColourChanges {
        by_field,    // only the foreground or background that differs
        whole_pair,  // both, as soon as either differs
    };

    // The cells, row by row: `width` by `height`, the top-left one at
    // terminal column `left` and row `top` (from 1) of a terminal
    // `terminal_columns` wide.
    struct Rectangle {
        int width = 0;
        int height = 0;
        int left = 1;
        int top = 1;
        int terminal_columns = 0;
    };

    TerminalCells(CursorMoves moves, ColourChanges changes) : moves_(moves), changes_(changes) {}

    // Every cell taken to show `shown`; cursor and colours not known.
    void reset(const Rectangle& cells, const CellLook& shown);
    // Clears the terminal's screen; the colours are then the terminal's own.
    void clear_screen(std::string& out);
    // The cursor moved by output that the writer did not make.
    void forget_cursor() { cursor_column_ = 0; }
    void move_to(int column, int row, std::string& out);

    // Appends the cells whose look (`look_of(cell)`, cells from 0 row by
    // row) differs from what the terminal shows. Stops before a cell once
    // `out` has reached `limit` bytes; true when cells are left to send.
    template <typename LookOf>
    bool send_changes(const LookOf& look_of, std::string& out, std::size_t limit) {
        const int cells = static_cast<int>(shown_.size());
        for (int cell = 0; cell < cells; ++cell) {
            const CellLook look = look_of(cell);
            if (shown_[cell] == look) continue;
            if (out.size() >= limit) return true;
            send_cell(cell, look, out);
            shown_[cell] = look;
        }
        return false;
    }

  private:
    using Colour = CellLook::Colour;

    void send_cell(int cell, const CellLook& look, std::string& out);
    // Sets the colours that differ from those in force; no foreground for
    // a cell that shows none.
    void set_colours(std::optional<Colour> foreground, Colour background, std::string& out);
    void set_terminal_colours(std::string& out);

    CursorMoves moves_;
    ColourChanges changes_;
    Rectangle cells_;
    std::vector<CellLook> shown_;

    // The cursor as our output left it; column 0 when not known.
    int cursor_column_ = 0;
    int cursor_row_ = 0;
    // The colours in force: each one known or not, or the terminal's own
    // (after a reset of the attributes).
    bool foreground_known_ = false;
    bool background_known_ = false;
    bool terminal_colours_ = false;
    Colour foreground_ = 0;
    Colour background_ = 0;
};
