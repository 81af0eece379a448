#pragma once

#include <string>
#include <string_view>
#include <vector>

// A terminal screen rebuilt from the bytes that a program sent to it, for
// tests that look at what a user would see: printable UTF-8, CR, LF (which
// scrolls at the bottom of the scroll region), BS, BEL, tab, and the
// sequences ESC [ row ; column H, ESC [ top ; bottom r, ESC [ ? 7 h/l,
// ESC [ K, ESC [ J and the relative cursor moves. Others are skipped.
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
    std::string& cell(int row, int column);

    int columns_;
    int rows_;
    std::vector<std::string> cells_;
    int row_ = 1;
    int column_ = 1;
    bool wrap_pending_ = false;
    bool autowrap_ = true;
    int top_ = 1;
    int bottom_;
    int bells_ = 0;
    std::string pending_;  // an unfinished escape sequence or UTF-8 character
};
