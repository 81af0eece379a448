#include "zorvanik/status_lines.h"

#include <string_view>

#include "common/console.h"
#include "display/display.h"
#include "zorvanik/inspector_state.h"

namespace {

constexpr std::int16_t status_column = 20;

// The line-fit rule applies to the number: a form longer than the 13 cells
// left after the label starts on the next text row.
void print_status_line(std::int16_t row, std::string_view label, Working value) {
    place_cursor(row, status_column);
    print_text(label, LineEnd::no);
    print_number(value, NumberKind::single, LineEnd::yes);
}

void print_header_line() { print_status_line(20, "Header :", inspector.header); }

}  // namespace

void print_palette_line() { print_status_line(19, "Pallete:", inspector.palette_location); }

void print_width_line() { print_status_line(21, "Width  :", inspector.width); }

void print_status_lines() {
    print_palette_line();
    print_header_line();
    print_width_line();
}
