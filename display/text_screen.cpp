#include "display/text_screen.h"

#include <algorithm>

#include "common/console.h"
#include "common/failure.h"
#include "common/program_end.h"

namespace {

bool screen_action_taken = false;
const GraphicsScreenHooks* graphics_screen = nullptr;

void restore_screen_at_end() { restore_start_screen(); }

}  // namespace

void take_screen_action() {
    if (screen_action_taken) return;
    screen_action_taken = true;
    add_screen_action(restore_screen_at_end);
}

void set_graphics_screen_hooks(const GraphicsScreenHooks* hooks) { graphics_screen = hooks; }

// The text screen found at start stands for the screen of 80 by 25 that the
// tools were made for, whatever the terminal's size: a placement valid
// there is valid on every terminal. A row the terminal lacks is the one
// above the last row of its text window, so that the line end after a
// progress line rewritten there does not scroll; a column it lacks is its
// last.
namespace {

constexpr int made_for_columns = 80;
constexpr int made_for_rows = 25;

}  // namespace

void place_cursor(std::optional<std::int16_t> row, std::optional<std::int16_t> column,
                  std::source_location site) {
    take_screen_action();
    const int columns = console_columns();
    const int rows = console_rows();
    int new_row = 0;
    int new_column = 0;
    if (row && column) {
        new_row = *row;
        new_column = *column;
    } else {
        const TextPosition at = console_position();
        new_row = row.value_or(static_cast<std::int16_t>(at.row));
        new_column = column.value_or(static_cast<std::int16_t>(std::min(at.column, columns)));
    }
    const bool start_screen =
        graphics_screen == nullptr && columns == start_columns() && rows == start_rows();
    const int last_row = start_screen ? std::max(made_for_rows, rows) : rows;
    const int last_column = start_screen ? std::max(made_for_columns, columns) : columns;
    if (new_row < 1 || new_row > last_row || new_column < 1 || new_column > last_column) {
        raise_error(ErrorNumber::illegal_function_call, site);
    }
    if (new_row > rows) new_row = std::max(1, rows - 2);
    new_column = std::min(new_column, columns);
    set_console_position({new_row, new_column});
    // With standard output redirected the console keeps its own position;
    // the text layer follows it.
    if (graphics_screen != nullptr) graphics_screen->follow_position({new_row, new_column});
}

void restore_start_screen() {
    if (!screen_action_taken) return;
    if (graphics_screen != nullptr) graphics_screen->leave();
    if (console_columns() != start_columns() || console_rows() != start_rows()) {
        set_console_screen(start_columns(), start_rows(), ScreenClear::yes);
    }
}
