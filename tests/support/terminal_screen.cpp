/*
 * Rebuilds what a terminal would show from the bytes sent to it. Bytes are taken one at a time,
 * and an unfinished escape sequence or UTF-8 character waits in pending_, so input may be split
 * between calls at any point. Finished characters go to put and finished sequences to
 * control_sequence; both work on the same cells, cursor and scroll region. Rows and columns count
 * from 1 throughout.
 */
#include "support/terminal_screen.h"

#include <algorithm>
#include <cstdlib>

TerminalScreen::TerminalScreen(int columns, int rows)
    : columns_(columns),
      rows_(rows),
      cells_(static_cast<std::size_t>(columns * rows), " "),
      bottom_(rows) {}

std::string& TerminalScreen::cell(int row, int column) {
    // Cells lie row after row: with 80 columns, row 2, column 3 is index 82. Nothing checks the
    // range here, so callers must keep both numbers on the screen.
    return cells_[static_cast<std::size_t>((row - 1) * columns_ + (column - 1))];
}

std::string TerminalScreen::row(int row) const {
    std::string text;
    for (int column = 1; column <= columns_; ++column)
        text += cells_[static_cast<std::size_t>((row - 1) * columns_ + (column - 1))];
    // On a blank row the search gives npos, and npos + 1 wraps to 0, so the whole text is erased.
    text.erase(text.find_last_not_of(' ') + 1);
    return text;
}

std::string TerminalScreen::dump() const {
    std::string text;
    for (int r = 1; r <= rows_; ++r) text += row(r) + "\n";
    return text;
}

void TerminalScreen::scroll_up() {
    // Going downwards, each row is copied up before it is overwritten itself. Rows outside the
    // region stay as they are.
    for (int r = top_; r < bottom_; ++r)
        for (int c = 1; c <= columns_; ++c) cell(r, c) = cell(r + 1, c);
    for (int c = 1; c <= columns_; ++c) cell(bottom_, c) = " ";
}

void TerminalScreen::line_feed() {
    wrap_pending_ = false;
    if (row_ == bottom_) {
        scroll_up();
    } else if (row_ < rows_) {
        ++row_;
    }
}

void TerminalScreen::put(std::string glyph) {
    // A glyph in the last column leaves the cursor there, and only the next glyph wraps. So 80
    // glyphs and CR LF on 80 columns move down one row, not two.
    if (wrap_pending_) {
        column_ = 1;
        line_feed();
    }
    cell(row_, column_) = std::move(glyph);
    if (column_ < columns_) {
        ++column_;
    } else if (autowrap_) {
        wrap_pending_ = true;
    }
}

void TerminalScreen::switch_screen(bool alternate) {
    // Entering the alternate screen twice would otherwise save its cells over those of the main
    // screen.
    if (alternate == alternate_) return;
    alternate_ = alternate;
    if (alternate) {
        saved_cursor_ = {row_, column_};
        other_cells_ = cells_;
        std::fill(cells_.begin(), cells_.end(), " ");
    } else {
        cells_.swap(other_cells_);
        row_ = saved_cursor_.first;
        column_ = saved_cursor_.second;
    }
}

void TerminalScreen::control_sequence(std::string_view parameters, char final) {
    const bool private_mode = !parameters.empty() && parameters.front() == '?';
    if (private_mode) parameters.remove_prefix(1);
    // Starting with one 0 keeps numbers[0] valid without parameters. ";10" gives 0 and 10, and the
    // 0 then takes the fallback.
    std::vector<int> numbers{0};
    for (char c : parameters) {
        if (c == ';') {
            numbers.push_back(0);
        } else if (c >= '0' && c <= '9') {
            numbers.back() = numbers.back() * 10 + (c - '0');
        }
    }
    auto number = [&](std::size_t at, int fallback) {
        return at < numbers.size() && numbers[at] > 0 ? numbers[at] : fallback;
    };
    wrap_pending_ = false;
    switch (final) {
        case 'H':
        case 'f':
            row_ = std::clamp(number(0, 1), 1, rows_);
            column_ = std::clamp(number(1, 1), 1, columns_);
            break;
        case 'A':
            row_ = std::max(top_, row_ - number(0, 1));
            break;
        case 'B':
            row_ = std::min(bottom_, row_ + number(0, 1));
            break;
        case 'C':
            column_ = std::min(columns_, column_ + number(0, 1));
            break;
        case 'D':
            column_ = std::max(1, column_ - number(0, 1));
            break;
        case 'r':
            top_ = std::clamp(number(0, 1), 1, rows_);
            // The lower bound is the top just set, so the region keeps at least one row: "20;10"
            // on 25 rows becomes 20 to 20.
            bottom_ = std::clamp(number(1, rows_), top_, rows_);
            row_ = 1;
            column_ = 1;
            break;
        case 'K':
            for (int c = column_; c <= columns_; ++c) cell(row_, c) = " ";
            break;
        case 'J':
            if (numbers[0] == 2) {
                std::fill(cells_.begin(), cells_.end(), " ");
                break;
            }
            for (int c = column_; c <= columns_; ++c) cell(row_, c) = " ";
            for (int r = row_ + 1; r <= rows_; ++r)
                for (int c = 1; c <= columns_; ++c) cell(r, c) = " ";
            break;
        case 'h':
        case 'l':
            if (private_mode && number(0, 0) == 7) autowrap_ = final == 'h';
            if (private_mode && number(0, 0) == 1049) switch_screen(final == 'h');
            break;
        default:
            break;
    }
}

void TerminalScreen::apply(std::string_view bytes) {
    for (char byte : bytes) {
        const auto code = static_cast<unsigned char>(byte);
        if (!pending_.empty() && pending_[0] == '\x1b') {
            pending_ += byte;
            if (pending_.size() == 2 && byte != '[') {
                // The size test matters because '[' itself lies in the range of final bytes.
                pending_.clear();  // a two-byte escape: skipped
            } else if (pending_.size() > 2 && code >= 0x40 && code <= 0x7E) {
                // Passes on only what lies between "ESC [" and the final byte, such as "5;10". The
                // view points into pending_, so that is cleared afterwards.
                control_sequence(std::string_view(pending_).substr(2, pending_.size() - 3), byte);
                pending_.clear();
            }
            continue;
        }
        if (!pending_.empty()) {
            if ((code & 0xC0) == 0x80) {
                pending_ += byte;
                const auto lead = static_cast<unsigned char>(pending_[0]);
                std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
                if (pending_.size() == length) {
                    put(pending_);
                    pending_.clear();
                }
                continue;
            }
            // The character was broken off: its bytes are dropped, and the current byte is handled
            // afresh below.
            pending_.clear();
        }
        switch (code) {
            case 0x1b:
                pending_ = "\x1b";
                break;
            case '\r':
                column_ = 1;
                wrap_pending_ = false;
                break;
            case '\n':
                line_feed();
                break;
            case '\b':
                wrap_pending_ = false;
                if (column_ > 1) --column_;
                break;
            case '\a':
                ++bells_;
                break;
            case '\t':
                // Tab stops are at 9, 17 and so on: column 1 goes to 9, and column 80 of 80 stays.
                column_ = std::min(columns_, (column_ - 1) / 8 * 8 + 9);
                break;
            default:
                if (code >= 0xC0) {
                    pending_ = std::string(1, byte);
                } else if (code >= 0x20 && code != 0x7F) {
                    put(std::string(1, byte));
                }
                break;
        }
    }
}
