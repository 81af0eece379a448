/*
 * A tool calls start_tool() before it prints, so that setup failures end it with a startup
 * message; print_banner() then writes the title between empty lines.
 */
#include "common/tool_start.h"

#include <fcntl.h>
#include <unistd.h>

#include <new>
#include <string>

#include "common/console.h"
#include "common/program_end.h"

void start_tool(std::string_view module_name) {
    // F_GETFL changes nothing and fails when the descriptor is not open, which catches a tool
    // started with its standard output closed.
    if (fcntl(STDOUT_FILENO, F_GETFL) < 0) end_at_startup("Error during run-time initialization");
    try {
        set_module_name(module_name);
        (void)console_columns();
    } catch (const std::bad_alloc&) {
        end_at_startup("Out of memory");
    } catch (...) {
        end_at_startup("Error during run-time initialization");
    }
}

void print_banner(std::string_view program_name, std::string_view version_line) {
    print_text("", LineEnd::yes);
    std::string title = "(";
    title.append(program_name);
    print_text(title, LineEnd::no);
    print_text(char_text(27), LineEnd::no);
    print_text(") - image converter.", LineEnd::yes);
    print_text(version_line, LineEnd::yes);
    print_text("", LineEnd::yes);
}
