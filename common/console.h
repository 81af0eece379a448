#pragma once

#include <cstdint>
#include <string_view>

#include "common/number_form.h"
#include "common/text_grid.h"

enum class LineEnd { no, yes };

// Console text output, shown through the sink that the tool's start
// installs (console_sink.h): on a terminal it takes the terminal's size and
// cursor position; with standard output redirected it writes bytes (a line
// end as CR LF) and counts 80 columns. Until a sink is installed the text
// goes nowhere, on a screen of 80 by 25.

// Prints a text; the line-fit rule applies first (an item longer than the
// rest of the row starts on a new row unless the cursor is in column 1).
void print_text(std::string_view text, LineEnd end_line);
// Prints a number in its printed form, with the same line-fit rule.
void print_number(long double value, NumberKind kind, LineEnd end_line);
// The same as print_number(value, kind, LineEnd::no) and then
// print_text(text, end_line), in one pass when both fit in the rest of the
// row: the converters' progress line, printed once a pixel.
void print_number_and_text(long double value, NumberKind kind, std::string_view text,
                           LineEnd end_line);

// Characters at the text position with their control meanings, without the
// line-fit rule (prompts, echo, the failure report).
void write_console_text(std::string_view text);
void write_console_char(std::uint8_t code);
void end_console_line();

// The text position and size of the screen in use.
TextPosition console_position();
void set_console_position(TextPosition position);
int console_columns();
int console_rows();

// A new text screen of `columns` by `rows` after a mode switch; `clear`
// blanks it. The position becomes row 1, column 1.
enum class ScreenClear { no, yes };
void set_console_screen(int columns, int rows, ScreenClear clear);
// The text screen size found at start.
int start_columns();
int start_rows();

// While the graphics screen is in use its text layer draws the console's
// characters; nullptr gives them back to the text screen. With standard
// output redirected the text keeps going to the bytes.
void hand_text_to(TextGrid* grid);

// Sounds the bell.
void ring_console_bell();

// Brings the screen (or the redirected output) up to date. Called before
// the program waits for input and at every end.
void flush_console();
// Writes what is buffered without allocating, for the signal handlers.
void flush_console_for_signal();

// True when the console's sink stands for a redirected standard output.
bool console_output_redirected();
