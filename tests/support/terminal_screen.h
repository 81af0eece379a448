#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

// A terminal screen rebuilt from the bytes that a program sent to it, for
// tests that look at what a user would see: printable UTF-8, CR, LF (which
// scrolls at the bottom of the scroll region), BS, BEL, tab, and the
// sequences ESC [ row ; column H, ESC [ top ; bottom r, ESC [ ? 7 h/l,
// ESC [ K, ESC [ J, ESC [ 2 J, the alternate screen (ESC [ ? 1049 h/l) and
// the relative cursor moves. Others are skipped.
class TerminalScreen {
  public:
    TerminalScreen(int columns, int rows);

    void apply(std::string_view bytes);

    // Row `row` (from 1) as UTF-8, without trailing blanks.
    std::string row(int row) const;
    // All rows joined with "\n", for failure messages.
    std::string dump() const;
    int cursor_row() const { return row_; }
    int cursor_column() const { return column_; }
    int bells() const { return bells_; }

  private:
    void put(std::string glyph);
    void line_feed();
    void scroll_up();
    void control_sequence(std::string_view parameters, char final);
    void switch_screen(bool alternate);
    std::string& cell(int row, int column);

    int columns_;
    int rows_;
    std::vector<std::string> cells_;
    std::vector<std::string> other_cells_;  // the screen not shown
    bool alternate_ = false;
    std::pair<int, int> saved_cursor_{1, 1};
    int row_ = 1;
    int column_ = 1;
    bool wrap_pending_ = false;
    bool autowrap_ = true;
    int top_ = 1;
    int bottom_;
    int bells_ = 0;
    std::string pending_;  // an unfinished escape sequence or UTF-8 character
};
