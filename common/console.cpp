/*
 * Turns printed text into glyphs, line ends and cursor moves on a grid of rows and columns. The
 * print calls cut their text at control codes and send the pieces to the current grid: the
 * console's own ScreenGrid, or one passed to hand_text_to while output is not redirected.
 * ScreenGrid keeps the text position and decides when to wrap and scroll; the sink it owns does
 * the showing. One state, made on first use, holds the screen and the handed grid.
 * install_console_sink replaces the screen and forgets the handed grid, so it has to come before
 * hand_text_to.
 */
#include "common/console.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "common/console_sink.h"

void TextGrid::apply_control(std::uint8_t code) {
    const TextPosition at = position();
    // The bottom row lies outside the window, so cursor codes stop at row 24 of 25; a one-row
    // screen keeps row 1 as its window.
    const int last_window_row = std::max(1, rows() - 1);
    switch (code) {
        case 9: {
            // Blanks run to the next stop at column 1, 9, 17 and so on: from column 10, 8 - 9 % 8
            // = 7 blanks lead to column 17. A position past the row's end counts as columns() + 1,
            // the place of a wrap still to come.
            int column = std::min(at.column, columns() + 1);
            int blanks = 8 - (column - 1) % 8;
            for (int i = 0; i < blanks; ++i) write_glyph(' ');
            break;
        }
        case 11:
            set_position({1, 1});
            break;
        case 12:
            clear_window();
            set_position({1, 1});
            break;
        case 28:
            // Moving right wraps to the next row but does not scroll: at the end of the last
            // window row the code does nothing.
            if (at.column < columns()) {
                set_position({at.row, at.column + 1});
            } else if (at.row < last_window_row) {
                set_position({at.row + 1, 1});
            }
            break;
        case 29:
            if (at.column > 1) {
                // From column 81 of 80, where a full row leaves the position, moving left lands on
                // column 80, the last cell.
                set_position({at.row, std::min(at.column - 1, columns())});
            } else if (at.row > 1) {
                set_position({at.row - 1, columns()});
            }
            break;
        case 30:
            if (at.row > 1) set_position({at.row - 1, at.column});
            break;
        case 31:
            if (at.row < last_window_row) set_position({at.row + 1, at.column});
            break;
        default:
            break;
    }
}

namespace {

// The console's own text screen: the text position and the scroll rules,
// shown through a sink.
class ScreenGrid final : public TextGrid {
  public:
    explicit ScreenGrid(std::unique_ptr<ConsoleSink> sink) : sink_(std::move(sink)) {
        columns_ = sink_->columns();
        rows_ = sink_->rows();
        start_columns_ = columns_;
        start_rows_ = rows_;
        position_ = sink_->start_position();
        // A start on the bottom row is moved up into the window, and the scroll that makes room
        // for it is owed until the first output. Cursor moves through set_position alone do not
        // trigger it.
        if (position_.row >= rows_ && rows_ > 1) {
            position_.row = rows_ - 1;
            scroll_before_first_output_ = true;
        }
        sink_->show_cursor_at(position_);
    }

    ConsoleSink& sink() { return *sink_; }
    int start_columns() const { return start_columns_; }
    int start_rows() const { return start_rows_; }

    int columns() const override { return columns_; }
    int rows() const override { return rows_; }
    TextPosition position() const override { return position_; }
    void set_position(TextPosition position) override {
        position_ = position;
        sink_->show_cursor_at(position_);
    }

    void write_glyph(std::uint8_t code) override {
        before_output();
        // Wrapping waits for the next glyph: one written in column 80 of 80 leaves the position at
        // 81. A line end that follows then moves down one row, not two.
        if (position_.column > columns_) next_row();
        sink_->put_glyph(code, position_);
        ++position_.column;
        sink_->show_cursor_at(position_);
    }

    void write_glyphs(std::string_view codes) override {
        const int count = static_cast<int>(codes.size());
        if (count == 0) return;
        // The sink gets a run whole only when it stays in the row: at column 75 of 80, six glyphs
        // end in column 80, while seven go to the base class's way of writing them.
        if (position_.column > columns_ || position_.column + count - 1 > columns_) {
            TextGrid::write_glyphs(codes);
            return;
        }
        before_output();
        sink_->put_glyphs(codes, position_);
        position_.column += count;
        sink_->show_cursor_at(position_);
    }

    void end_line() override {
        before_output();
        next_row();
        sink_->line_end();
        sink_->show_cursor_at(position_);
    }

    void clear_window() override {
        before_output();
        sink_->clear_window();
    }

    void apply_control(std::uint8_t code) override {
        before_output();
        if (sink_->keeps_control_bytes()) {
            // The byte itself goes out; the position follows it only so that
            // the line-fit rule keeps counting columns.
            sink_->control_byte(code);
            // A tab must stop here, since the base class would write its blanks to the sink on top
            // of the tab byte. The other codes go on to the base class, which moves the position.
            if (code == 9) {
                int column = std::min(position_.column, columns_ + 1);
                // The cap matters when the width is no multiple of 8: in 90 columns, a tab at
                // column 89 would reach 97 and is held at 91.
                position_.column = std::min(column + 8 - (column - 1) % 8, columns_ + 1);
                return;
            }
        }
        TextGrid::apply_control(code);
    }

    void set_screen(int columns, int rows, ScreenClear clear) {
        columns_ = columns;
        rows_ = rows;
        // An owed scroll belongs to the start position, which is given up here for row 1. The
        // start size is left alone, so start_columns() and start_rows() do not follow a screen
        // change.
        scroll_before_first_output_ = false;
        sink_->set_screen(columns, rows);
        if (clear == ScreenClear::yes) sink_->clear_screen();
        set_position({1, 1});
    }

    void follow_terminal_size() {
        if (!sink_->take_resize()) return;
        columns_ = sink_->columns();
        rows_ = sink_->rows();
        // A resize sets the start size as well as the current one, and so replaces a size chosen
        // through set_screen.
        start_columns_ = columns_;
        start_rows_ = rows_;
        // The row may end up on the bottom row, outside the window; next_row brings it back from
        // there. The column may stay one past the end, which keeps a waiting wrap.
        position_.row = std::min(position_.row, rows_);
        position_.column = std::min(position_.column, columns_ + 1);
        sink_->show_cursor_at(position_);
    }

  private:
    void before_output() {
        if (!scroll_before_first_output_) return;
        scroll_before_first_output_ = false;
        sink_->scroll_window();
    }

    // Column 1 of the next row; from the last row of the window or from the
    // bottom row, the window scrolls and the position is its last row.
    void next_row() {
        position_.column = 1;
        const int last_window_row = std::max(1, rows_ - 1);
        // With 25 rows, a line end on row 24 or 25 scrolls and goes on in row 24; from row 23 it
        // only moves down.
        if (position_.row >= last_window_row) {
            position_.row = last_window_row;
            sink_->scroll_window();
        } else {
            ++position_.row;
        }
    }

    std::unique_ptr<ConsoleSink> sink_;
    int columns_ = 80;
    int rows_ = 25;
    int start_columns_ = 80;
    int start_rows_ = 25;
    TextPosition position_{1, 1};
    bool scroll_before_first_output_ = false;
};

// The screen before a sink is installed: 80 by 25, showing nothing.
class SilentSink final : public ConsoleSink {
  public:
    int columns() const override { return 80; }
    int rows() const override { return 25; }
    TextPosition start_position() const override { return {1, 1}; }
    void set_screen(int, int) override {}
    void put_glyph(std::uint8_t, TextPosition) override {}
    void scroll_window() override {}
    void clear_window() override {}
    void clear_screen() override {}
    void line_end() override {}
    bool keeps_control_bytes() const override { return false; }
    void control_byte(std::uint8_t) override {}
    void bell() override {}
    void show_cursor_at(TextPosition) override {}
    void suspend(bool) override {}
    void refresh(When) override {}
    void flush_for_signal() override {}
    bool take_resize() override { return false; }
};

struct ConsoleState {
    std::unique_ptr<ScreenGrid> screen =
        std::make_unique<ScreenGrid>(std::make_unique<SilentSink>());
    // Not owned: the grid must outlive its use here, until hand_text_to is given null or another
    // grid.
    TextGrid* handed = nullptr;
    bool redirected = false;
};

// Reached by the signal handlers too: set once, never freed.
ConsoleState* state = nullptr;

// Apart from console(), which every print and cursor move calls: inlined
// there, the set-up made each of those calls save four registers.
[[gnu::cold, gnu::noinline]] ConsoleState& set_up_console() {
    state = new ConsoleState;
    return *state;
}

ConsoleState& console() {
    if (state == nullptr) [[unlikely]]
        return set_up_console();
    return *state;
}

}  // namespace

void install_console_sink(std::unique_ptr<ConsoleSink> sink, bool redirected) {
    ConsoleState& c = console();
    c.redirected = redirected;
    c.handed = nullptr;
    // The new grid is built first, asking its sink for size and start position, and only then are
    // the old screen and its sink destroyed. The sink must not be null.
    c.screen = std::make_unique<ScreenGrid>(std::move(sink));
}

namespace {

TextGrid& grid() {
    ConsoleState& c = console();
    // Redirected output keeps going to the console's own screen even while a grid is handed over.
    // Position and size queries make the same choice.
    if (c.handed != nullptr && !c.redirected) return *c.handed;
    return *c.screen;
}

void write_one(TextGrid& target, std::uint8_t code) {
    switch (code) {
        case 7:
            // The bell belongs to the console's sink, even when the text goes to a handed grid.
            console().screen->sink().bell();
            break;
        // Either code ends a line by itself, so a 13 followed by a 10 ends two.
        case 10:
        case 13:
            target.end_line();
            break;
        case 9:
        case 11:
        case 12:
        case 28:
        case 29:
        case 30:
        case 31:
            target.apply_control(code);
            break;
        default:
            target.write_glyph(code);
            break;
    }
}

// An item that does not fit in the rest of the row starts on the next one.
void fit_item(TextGrid& target, std::size_t length) {
    const TextPosition at = target.position();
    if (at.column == 1) return;
    // At column 75 of 80 there are 6 cells left: an item of 6 bytes stays and one of 7 starts a
    // new row. The floor of 0 keeps a negative count from becoming a huge unsigned one. Control
    // codes in the item count as cells too.
    const int cells_left = std::max(0, target.columns() - at.column + 1);
    if (length >= 256 || length > static_cast<std::size_t>(cells_left)) target.end_line();
}

// The codes that write_one does not draw as glyphs.
bool is_control(std::uint8_t code) {
    constexpr std::uint32_t controls = (1u << 7) | (1u << 9) | (1u << 10) | (1u << 11) |
                                       (1u << 12) | (1u << 13) | (1u << 28) | (1u << 29) |
                                       (1u << 30) | (1u << 31);
    // The range test must come first, because shifting a 32-bit value by 32 or more is undefined.
    // The mask has to match the cases of write_one, or a control code would be drawn as a glyph
    // within a run.
    return code < 32 && ((controls >> code) & 1u) != 0;
}

// Runs of glyphs go to the grid whole: a converter prints its progress line
// once a pixel, and character by character that cost more than the pixel.
void write_codes(TextGrid& target, std::string_view text) {
    std::size_t run_start = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto code = static_cast<std::uint8_t>(text[i]);
        if (!is_control(code)) continue;
        // For "AB", code 13, "CD" this writes "AB", the line ends, and the last call after the
        // loop writes "CD". Between neighbouring control codes the run is empty.
        target.write_glyphs(text.substr(run_start, i - run_start));
        write_one(target, code);
        run_start = i + 1;
    }
    target.write_glyphs(text.substr(run_start));
}

void print_item(std::string_view text, LineEnd end_line) {
    ConsoleState& c = console();
    // The new size has to be taken up before the line-fit check, which measures against the row's
    // width.
    c.screen->follow_terminal_size();
    TextGrid& target = grid();
    fit_item(target, text.size());
    write_codes(target, text);
    if (end_line == LineEnd::yes) target.end_line();
    c.screen->sink().refresh(ConsoleSink::When::soon);
}

}  // namespace

void print_text(std::string_view text, LineEnd end_line) { print_item(text, end_line); }

void print_number(long double value, NumberKind kind, LineEnd end_line) {
    const NumberText number = number_text(value, kind);
    print_item(number.view(), end_line);
}

void print_number_and_text(long double value, NumberKind kind, std::string_view text,
                           LineEnd end_line) {
    const NumberText number = number_text(value, kind);
    ConsoleState& c = console();
    c.screen->follow_terminal_size();
    TextGrid& target = grid();
    // When both items fit in the rest of the row, neither line-fit check
    // makes a line end and the two are one run of glyphs; a number's form
    // holds no control code.
    const int column = target.position().column;
    // At column 70 of 80, a number of 4 bytes and a text of 7 end in column 80 and fit. The limit
    // of 255 bytes for the text also keeps both within the line buffer below.
    const bool fits =
        text.size() < 256 &&
        column + static_cast<int>(number.length + text.size()) - 1 <= target.columns();
    const auto control = [](char code) { return is_control(static_cast<std::uint8_t>(code)); };
    if (fits && std::none_of(text.begin(), text.end(), control)) {
        char line[256 + sizeof number.chars];
        std::memcpy(line, number.chars.data(), number.length);
        std::memcpy(line + number.length, text.data(), text.size());
        target.write_glyphs({line, number.length + text.size()});
        if (end_line == LineEnd::yes) target.end_line();
        c.screen->sink().refresh(ConsoleSink::When::soon);
        return;
    }
    // Each item now gets its own line-fit check, so the text may start a new row while the number
    // stays on the old one.
    print_item(number.view(), LineEnd::no);
    print_item(text, end_line);
}

void write_console_text(std::string_view text) {
    TextGrid& target = grid();
    // No line-fit check is made here: a text longer than the rest of the row is broken where the
    // row ends.
    for (char byte : text) write_one(target, static_cast<std::uint8_t>(byte));
    console().screen->sink().refresh(ConsoleSink::When::soon);
}

void write_console_char(std::uint8_t code) {
    write_one(grid(), code);
    console().screen->sink().refresh(ConsoleSink::When::soon);
}

void end_console_line() {
    grid().end_line();
    console().screen->sink().refresh(ConsoleSink::When::soon);
}

TextPosition console_position() { return grid().position(); }
void set_console_position(TextPosition position) { grid().set_position(position); }
int console_columns() { return grid().columns(); }
int console_rows() { return grid().rows(); }

void set_console_screen(int columns, int rows, ScreenClear clear) {
    // Acts on the console's own screen, even while a handed grid takes the text.
    console().screen->set_screen(columns, rows, clear);
}

int start_columns() { return console().screen->start_columns(); }
int start_rows() { return console().screen->start_rows(); }

void hand_text_to(TextGrid* text_grid) {
    ConsoleState& c = console();
    c.handed = text_grid;
    // Null gives the text back to the console and ends the suspension. Redirected output is not
    // suspended, since its text still goes through this sink.
    if (!c.redirected) c.screen->sink().suspend(text_grid != nullptr);
}

void ring_console_bell() { console().screen->sink().bell(); }

void flush_console() { console().screen->sink().refresh(ConsoleSink::When::now); }

void flush_console_for_signal() {
    // Reads the pointer directly: console() could allocate the state, which a signal handler must
    // not do.
    if (state != nullptr) state->screen->sink().flush_for_signal();
}

bool console_output_redirected() { return console().redirected; }
