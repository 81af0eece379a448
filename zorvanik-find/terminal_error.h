#pragma once

#include <string_view>

// Standard error as the progress line uses it.

// Whether standard error is a terminal.
bool standard_error_is_terminal();

// Writes `text` to standard error at once.
void write_standard_error(std::string_view text);

// While `columns` is above 0, Ctrl+C and the other ending signals first
// blank that many columns of the current line, then end the program as the
// signal would; 0 stops that.
void erase_line_on_signal(int columns);

// The longest progress line, blanked at its end.
inline constexpr int progress_line_columns = 40;
