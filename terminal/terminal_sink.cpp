// The console on a terminal. The console's screen is kept here as a grid
// of cells, and what the terminal shows as a second grid; bringing the
// terminal up to date sends the scrolls and then only the cells that
// differ, so a line rewritten thousands of times a second costs one line
// per refresh. Refreshes come at most every 16 ms, and at once before any
// wait for input and at the end.
#include "terminal/terminal_sink.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "common/cp437.h"
#include "terminal/cursor_query.h"
#include "terminal/monotonic_clock.h"
#include "terminal/standard_streams.h"
#include "terminal/terminal_guard.h"
#include "terminal/typed_keys.h"
#include "terminal/write_all.h"

namespace {

constexpr short unknown_cell = -1;
constexpr short blank_cell = ' ';
constexpr auto refresh_interval = std::chrono::milliseconds(16);
constexpr auto cursor_reply_timeout = std::chrono::milliseconds(300);

// Output through a fixed buffer, so that the signal handlers can write it
// out without allocating.
class OutputBuffer {
  public:
    explicit OutputBuffer(int descriptor) : descriptor_(descriptor) {}

    void add(const char* bytes, std::size_t count) {
        while (count > 0) {
            if (length_ == sizeof buffer_) write_out();
            std::size_t part = std::min(count, sizeof buffer_ - length_);
            std::memcpy(buffer_ + length_, bytes, part);
            length_ += part;
            bytes += part;
            count -= part;
        }
    }
    void add(std::string_view text) { add(text.data(), text.size()); }
    void add_number(int value) {
        char digits[12];
        int count = 0;
        unsigned magnitude = static_cast<unsigned>(value < 0 ? 0 : value);
        do {
            digits[count++] = static_cast<char>('0' + magnitude % 10);
            magnitude /= 10;
        } while (magnitude > 0);
        while (count > 0) add(&digits[--count], 1);
    }
    void add_cursor_move(int row, int column) {
        add("\x1b[");
        add_number(row);
        add(";");
        add_number(column);
        add("H");
    }

    void write_out() {
        write_all(descriptor_, std::string_view(buffer_, length_));
        length_ = 0;
    }

  private:
    int descriptor_;
    char buffer_[65536];
    std::size_t length_ = 0;
};

class TerminalSink;
// The sink in use, for the terminal guard's undo and redo, which run in
// signal handlers and take no argument.
TerminalSink* live_sink = nullptr;

class TerminalSink final : public ConsoleSink {
  public:
    TerminalSink() : output_(STDOUT_FILENO) {
        read_size();
        screen_columns_ = columns_;
        screen_rows_ = rows_;
        allocate();
        start_ = ask_cursor_position();
        shown_ = start_;
        wanted_ = start_;
        set_scroll_region();
        output_.add("\x1b[?7l");
        output_.add_cursor_move(start_.row, start_.column);
        output_.write_out();
        live_sink = this;
        add_terminal_change({undo_modes, redo_modes});
    }
    ~TerminalSink() override {
        if (live_sink == this) live_sink = nullptr;
    }
    TerminalSink(const TerminalSink&) = delete;
    TerminalSink& operator=(const TerminalSink&) = delete;

    int columns() const override { return columns_; }
    int rows() const override { return rows_; }
    TextPosition start_position() const override { return start_; }

    void set_screen(int columns, int rows) override {
        off_start_screen_ = columns != columns_ || rows != rows_;
        screen_columns_ = columns;
        screen_rows_ = std::min(rows, rows_);
        set_scroll_region();
        shown_ = {0, 0};
    }

    void put_glyph(std::uint8_t code, TextPosition cell) override {
        if (cell.row < 1 || cell.row > rows_ || cell.column < 1 || cell.column > columns_) return;
        model_[index(cell)] = code;
    }

    void put_glyphs(std::string_view codes, TextPosition first) override {
        if (first.row < 1 || first.row > rows_ || first.column < 1 || first.column > columns_)
            return;
        const auto count =
            std::min(codes.size(), static_cast<std::size_t>(columns_ - first.column + 1));
        short* cells = model_.data() + index(first);
        for (std::size_t i = 0; i < count; ++i) cells[i] = static_cast<std::uint8_t>(codes[i]);
    }

    void scroll_window() override {
        shift_up(model_);
        ++pending_scrolls_;
    }

    void clear_window() override {
        for (int row = 1; row < window_bottom() + 1; ++row) clear_row(model_, row);
    }

    void clear_screen() override {
        for (int row = 1; row <= rows_; ++row) clear_row(model_, row);
    }

    void line_end() override {}
    bool keeps_control_bytes() const override { return false; }
    void control_byte(std::uint8_t) override {}
    void bell() override { bell_pending_ = true; }
    void show_cursor_at(TextPosition position) override { wanted_ = position; }

    void suspend(bool suspended) override {
        if (suspended) refresh(When::now);
        suspended_ = suspended;
        if (!suspended) {
            // Another screen had the terminal: restore our modes and assume
            // nothing about where its cursor stands.
            set_scroll_region();
            output_.add("\x1b[?7l");
            shown_ = {0, 0};
        }
    }

    void refresh(When when) override {
        if (suspended_) return;
        const MonotonicClock::time_point now = MonotonicClock::now();
        if (when == When::soon && now - last_refresh_ < refresh_interval) return;
        last_refresh_ = now;
        send_changes();
        output_.write_out();
    }

    void flush_for_signal() override {
        if (!suspended_) send_changes();
        output_.write_out();
    }

    bool take_resize() override {
        unsigned count = terminal_resize_count();
        if (count == resize_seen_) return false;
        resize_seen_ = count;
        int old_columns = columns_;
        int old_rows = rows_;
        read_size();
        if (old_columns == columns_ && old_rows == rows_) return false;
        // The terminal has rearranged what it shows; start again from
        // knowing nothing about it.
        allocate();
        screen_columns_ = std::min(screen_columns_, columns_);
        screen_rows_ = rows_;
        pending_scrolls_ = 0;
        set_scroll_region();
        shown_ = {0, 0};
        return true;
    }

  private:
    static void undo_modes() {
        TerminalSink* self = live_sink;
        if (self == nullptr) return;
        self->output_.add("\x1b[r\x1b[?7h");
        if (self->suspended_ || self->off_start_screen_) {
            // A signal while another screen is in use: the normal end would
            // return to the start-up screen, cleared, with the cursor at its
            // top, and so does this one, so that a shell's next lines do not
            // land on old text.
            self->output_.add("\x1b[2J\x1b[1;1H");
            self->output_.write_out();
            std::fill(self->view_.begin(), self->view_.end(), blank_cell);
            self->shown_ = {0, 0};
            return;
        }
        TextPosition at = self->wanted_;
        self->output_.add_cursor_move(at.row, std::min(at.column, self->columns_));
        self->output_.write_out();
    }

    static void redo_modes() {
        TerminalSink* self = live_sink;
        if (self == nullptr || self->suspended_) return;
        self->set_scroll_region();
        self->output_.add("\x1b[?7l");
        self->shown_ = {0, 0};
        self->output_.write_out();
    }

    void read_size() {
        winsize size{};
        if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0 && size.ws_row > 1) {
            columns_ = size.ws_col;
            rows_ = size.ws_row;
        }
    }

    void allocate() {
        const std::size_t cells =
            static_cast<std::size_t>(columns_) * static_cast<std::size_t>(rows_);
        model_.assign(cells, unknown_cell);
        view_.assign(cells, unknown_cell);
    }

    std::size_t index(TextPosition cell) const {
        return static_cast<std::size_t>(cell.row - 1) * static_cast<std::size_t>(columns_) +
               static_cast<std::size_t>(cell.column - 1);
    }

    int window_bottom() const { return std::max(1, screen_rows_ - 1); }

    void set_scroll_region() {
        output_.add("\x1b[1;");
        output_.add_number(window_bottom());
        output_.add("r");
        shown_ = {0, 0};
    }

    void shift_up(std::vector<short>& grid) {
        const int bottom = window_bottom();
        const std::size_t row_cells = static_cast<std::size_t>(columns_);
        for (int row = 1; row < bottom; ++row) {
            std::copy_n(grid.begin() + static_cast<long>(index({row + 1, 1})), row_cells,
                        grid.begin() + static_cast<long>(index({row, 1})));
        }
        clear_row(grid, bottom);
    }

    void clear_row(std::vector<short>& grid, int row) {
        if (row > rows_) return;
        std::fill_n(grid.begin() + static_cast<long>(index({row, 1})), columns_, blank_cell);
    }

    void send_changes() {
        const int bottom = window_bottom();
        if (pending_scrolls_ > 0) {
            int scrolls = std::min(pending_scrolls_, bottom);
            output_.add_cursor_move(bottom, 1);
            for (int i = 0; i < scrolls; ++i) {
                output_.add("\n");
                shift_up(view_);
            }
            pending_scrolls_ = 0;
            shown_ = {bottom, 1};
        }
        for (int row = 1; row <= rows_; ++row) {
            for (int column = 1; column <= columns_; ++column) {
                std::size_t at = index({row, column});
                short wanted = model_[at];
                if (wanted == unknown_cell || wanted == view_[at]) continue;
                if (!(shown_ == TextPosition{row, column})) move_to_cell(row, column);
                output_.add(cp437_glyph(static_cast<std::uint8_t>(wanted)));
                view_[at] = wanted;
                shown_ = {row, std::min(column + 1, columns_)};
                if (column == columns_) shown_ = {0, 0};
            }
        }
        TextPosition cursor{wanted_.row, std::min(wanted_.column, columns_)};
        if (!(shown_ == cursor)) {
            output_.add_cursor_move(cursor.row, cursor.column);
            shown_ = cursor;
        }
        if (bell_pending_) {
            output_.add("\a");
            bell_pending_ = false;
        }
    }

    // Moves the terminal's cursor to a cell; a short way right along the row
    // is cheaper written out again than jumped over.
    void move_to_cell(int row, int column) {
        constexpr int longest_rewrite = 6;
        if (shown_.row == row && shown_.column < column &&
            column - shown_.column <= longest_rewrite) {
            bool known = true;
            for (int c = shown_.column; c < column; ++c)
                known = known && view_[index({row, c})] != unknown_cell;
            if (known) {
                for (int c = shown_.column; c < column; ++c)
                    output_.add(cp437_glyph(static_cast<std::uint8_t>(view_[index({row, c})])));
                return;
            }
        }
        output_.add_cursor_move(row, column);
    }

    // Asks the terminal where its cursor is; other bytes that arrive
    // meanwhile are keys typed ahead. Without an answer in time the cursor
    // is taken to be at column 1 of the last row.
    TextPosition ask_cursor_position() {
        TextPosition fallback{rows_, 1};
        int descriptor = terminal_input_descriptor();
        if (descriptor < 0) return fallback;
        CursorAnswer answer =
            ::ask_cursor_position(descriptor, STDOUT_FILENO, cursor_reply_timeout);
        keep_typed_ahead(std::move(answer.typed_ahead));
        if (!answer.position) return fallback;
        return {std::min(answer.position->row, rows_), std::min(answer.position->column, columns_)};
    }

    OutputBuffer output_;
    int columns_ = 80;
    int rows_ = 25;
    int screen_columns_ = 80;
    int screen_rows_ = 25;
    std::vector<short> model_;
    std::vector<short> view_;
    int pending_scrolls_ = 0;
    TextPosition start_{1, 1};
    TextPosition shown_{0, 0};
    TextPosition wanted_{1, 1};
    bool bell_pending_ = false;
    bool suspended_ = false;
    // The console's screen is another than the terminal's start-up screen
    // (the 40 columns left by the graphics screen).
    bool off_start_screen_ = false;
    MonotonicClock::time_point last_refresh_{};
    unsigned resize_seen_ = 0;
};

}  // namespace

std::unique_ptr<ConsoleSink> make_terminal_sink() { return std::make_unique<TerminalSink>(); }
