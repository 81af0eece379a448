#include "terminal/tool_start.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <new>
#include <string>

#include "common/console.h"
#include "common/program_end.h"

namespace {

// A descriptor 0 or 2 that the program was started without would be taken
// by the next file opened, and replies would then be read from the data
// file or diagnostics written into it. Each is opened on /dev/null first.
bool open_on_null_when_closed(int descriptor, int mode) {
    if (fcntl(descriptor, F_GETFD) >= 0 || errno != EBADF) return true;
    int opened = open("/dev/null", mode);
    if (opened < 0) return false;
    if (opened != descriptor) {
        if (dup2(opened, descriptor) < 0) return false;
        close(opened);
    }
    return true;
}

}  // namespace

void start_tool(std::string_view module_name) {
    // Without standard output nothing can be told; that stays a failed start.
    if (fcntl(STDOUT_FILENO, F_GETFL) < 0) end_at_startup("Error during run-time initialization");
    if (!open_on_null_when_closed(STDIN_FILENO, O_RDONLY) || !open_on_null_when_closed(STDERR_FILENO, O_WRONLY)) {
        end_at_startup("Error during run-time initialization");
    }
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
