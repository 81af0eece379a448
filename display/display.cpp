#include "display/display.h"

#include "common/console.h"
#include "common/failure.h"

// The text-screen side of the display; the graphics screen comes with its
// backends.

void place_cursor(std::optional<std::int16_t> row, std::optional<std::int16_t> column,
                  std::source_location site) {
    TextPosition at = console_position();
    int new_row = row.value_or(static_cast<std::int16_t>(at.row));
    int new_column = column.value_or(static_cast<std::int16_t>(std::min(at.column, console_columns())));
    if (new_row < 1 || new_row > console_rows() || new_column < 1 || new_column > console_columns()) {
        raise_error(ErrorNumber::illegal_function_call, site);
    }
    set_console_position({new_row, new_column});
}
