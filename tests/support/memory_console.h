/*
 * Stands in for a real screen so that tests can read back what the console drew.
 * use_memory_console makes one, hands its ownership to the console and returns a reference; the
 * console then drives the overrides, and the test reads rows, bytes and counts. Positions count
 * from 1, while cells_ is one flat run of rows from 0. The `bytes` flag decides whether glyphs,
 * line ends and bells are also recorded as output.
 */
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "common/console_sink.h"

// An in-memory text screen for the console: the cells it shows, the bytes
// it would send to redirected output, and the bells it rang.
class MemoryConsole final : public ConsoleSink {
  public:
    MemoryConsole(int columns, int rows, TextPosition start = {1, 1}, bool bytes = false)
        : columns_(columns),
          rows_(rows),
          start_(start),
          bytes_(bytes),
          cells_(static_cast<std::size_t>(columns * rows), '.') {}

    // Row `row` (from 1) as text; cells never written show as '.'.
    std::string row(int row) const {
        // `row` must be within 1 to rows_: at 80 columns, row 2 is cells 80 to 159.
        return std::string(cells_.begin() + (row - 1) * columns_, cells_.begin() + row * columns_);
    }
    const std::string& bytes() const { return written_; }
    int bells() const { return bells_; }
    int scrolls() const { return scrolls_; }
    TextPosition cursor() const { return cursor_; }

    int columns() const override { return columns_; }
    int rows() const override { return rows_; }
    TextPosition start_position() const override { return start_; }
    // Changes the height that scrolling and clearing work with, not the cells, so it must not pass
    // rows_.
    void set_screen(int columns, int rows) override {
        window_rows_ = rows;
        (void)columns;
    }
    // A glyph outside the screen can still be recorded as a byte but leaves the cells alone.
    void put_glyph(std::uint8_t code, TextPosition cell) override {
        if (bytes_) written_ += static_cast<char>(code);
        if (cell.row >= 1 && cell.row <= rows_ && cell.column >= 1 && cell.column <= columns_)
            cells_[static_cast<std::size_t>((cell.row - 1) * columns_ + cell.column - 1)] =
                static_cast<char>(code);
    }
    // The window's last row stays put: at 25 rows, rows 2 to 24 move up one, row 24 is blanked and
    // row 25 is untouched. Going downwards reads a row before it is overwritten. The height must
    // be at least 2.
    void scroll_window() override {
        ++scrolls_;
        int bottom = (window_rows_ > 0 ? window_rows_ : rows_) - 1;
        for (int r = 1; r < bottom; ++r)
            for (int c = 0; c < columns_; ++c)
                cells_[static_cast<std::size_t>((r - 1) * columns_ + c)] =
                    cells_[static_cast<std::size_t>(r * columns_ + c)];
        for (int c = 0; c < columns_; ++c)
            cells_[static_cast<std::size_t>((bottom - 1) * columns_ + c)] = ' ';
    }
    void clear_window() override {
        int bottom = (window_rows_ > 0 ? window_rows_ : rows_) - 1;
        std::fill(cells_.begin(), cells_.begin() + bottom * columns_, ' ');
    }
    void clear_screen() override { std::fill(cells_.begin(), cells_.end(), ' '); }
    void line_end() override {
        if (bytes_) written_ += "\r\n";
        if (at_line_end) at_line_end();
    }
    bool keeps_control_bytes() const override { return bytes_; }
    void control_byte(std::uint8_t code) override { written_ += static_cast<char>(code); }
    void bell() override {
        ++bells_;
        if (bytes_) written_ += '\a';
    }
    void show_cursor_at(TextPosition position) override { cursor_ = position; }
    void suspend(bool) override {}
    void refresh(When) override {}
    void flush_for_signal() override {}
    bool take_resize() override { return false; }

    // Called after every line end: a converter's progress line ends once
    // per pixel, so tests change files between pixels here.
    std::function<void()> at_line_end;

  private:
    int columns_;
    int rows_;
    // While this is 0, rows_ serves as the window's height.
    int window_rows_ = 0;
    TextPosition start_;
    bool bytes_;
    std::vector<char> cells_;
    std::string written_;
    int bells_ = 0;
    int scrolls_ = 0;
    TextPosition cursor_{1, 1};
};

// Installs a fresh MemoryConsole as the console's screen and returns it.
inline MemoryConsole& use_memory_console(int columns, int rows, TextPosition start = {1, 1},
                                         bool bytes = false) {
    auto sink = std::make_unique<MemoryConsole>(columns, rows, start, bytes);
    // Taken before the move: the object stays where it is, and the reference lasts as long as the
    // installed sink.
    MemoryConsole& screen = *sink;
    install_console_sink(std::move(sink), bytes);
    return screen;
}

#include <ostream>

// GoogleTest finds this by argument lookup and prints positions with it when a comparison fails.
inline void PrintTo(const TextPosition& position, std::ostream* out) {
    *out << "row " << position.row << ", column " << position.column;
}
