#include "zorvanik/status_lines.h"

#include <string>
#include <string_view>

#include "common/console.h"
#include "common/number_form.h"
#include "display/display.h"
#include "zorvanik/inspector_state.h"

namespace {

constexpr std::int16_t status_column = 20;

// The numbers as the status lines show them last, without the blanks
// around them, for the window's title.
struct ShownNumbers {
    std::string palette_location;
    std::string header;
    std::string width;
};
ShownNumbers shown;

std::string number_text(Working value) {
    const std::string form = format_number(value, NumberKind::single);
    const std::size_t first = form.find_first_not_of(' ');
    if (first == std::string::npos) return {};
    return form.substr(first, form.find_last_not_of(' ') - first + 1);
}

// Once all three lines are up, the title shows what they show, so that the
// numbers can be read whatever the palette does to the picture.
void show_numbers_in_title() {
    if (shown.palette_location.empty() || shown.header.empty() || shown.width.empty()) return;
    set_display_title("zorvanik - " + inspector.file_name + " - Pallete " + shown.palette_location +
                      ", Header " + shown.header + ", Width " + shown.width);
}

// The line-fit rule applies to the number: a form longer than the 13 cells
// left after the label starts on the next text row.
void print_status_line(std::int16_t row, std::string_view label, Working value,
                       std::string& shown_text) {
    place_cursor(row, status_column);
    print_text(label, LineEnd::no);
    print_number(value, NumberKind::single, LineEnd::yes);
    shown_text = number_text(value);
    show_numbers_in_title();
}

void print_header_line() { print_status_line(20, "Header :", inspector.header, shown.header); }

}  // namespace

void print_palette_line() {
    print_status_line(19, "Pallete:", inspector.palette_location, shown.palette_location);
}

void print_width_line() { print_status_line(21, "Width  :", inspector.width, shown.width); }

void print_status_lines() {
    print_palette_line();
    print_header_line();
    print_width_line();
}
