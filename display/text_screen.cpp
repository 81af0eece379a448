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

void place_cursor(std::optional<std::int16_t> row, std::optional<std::int16_t> column,
                  std::source_location site) {
    take_screen_action();
    const int columns = console_columns();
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
    if (new_row < 1 || new_row > console_rows() || new_column < 1 || new_column > columns) {
        raise_error(ErrorNumber::illegal_function_call, site);
    }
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
