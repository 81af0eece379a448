/*
 * Answers a command line that asks for help or the version and then ends the program; for other
 * command lines it returns without printing.
 */
#include "common/help_request.h"

#include "common/char_text.h"
#include "common/console.h"
#include "common/program_end.h"

void answer_help_request(std::string_view command_line, std::string_view usage_line,
                         std::string_view description) {
    if (texts_equal(command_line, "--VERSION")) end_program();
    if (!texts_equal(command_line, "--HELP") && !texts_equal(command_line, "-H")) return;
    print_text(usage_line, LineEnd::yes);
    print_text("", LineEnd::yes);
    std::string_view rest = description;
    while (!rest.empty()) {
        std::size_t end = rest.find('\n');
        print_text(rest.substr(0, end), LineEnd::yes);
        // A line break at the very end adds no blank line, but two in a row print one: "a\n\nb"
        // gives three lines.
        rest = end == std::string_view::npos ? std::string_view{} : rest.substr(end + 1);
    }
    print_text("", LineEnd::yes);
    end_program();
}
