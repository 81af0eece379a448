#include "terminal/tool_start.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <new>
#include <string>

#include "common/char_text.h"
#include "common/console.h"
#include "common/console_sink.h"
#include "common/program_end.h"
#include "common/prompt.h"
#include "terminal/bytes_sink.h"
#include "terminal/input_bytes.h"
#include "terminal/standard_streams.h"
#include "terminal/terminal_echo.h"
#include "terminal/terminal_guard.h"
#include "terminal/terminal_keys.h"
#include "terminal/terminal_sink.h"
#include "terminal/typed_keys.h"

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

// Every choice between the terminal's way and the redirected one, made
// once from what the standard descriptors are.
void choose_terminal_services() {
    const StandardStreams& streams = standard_streams();
    const bool input_terminal = streams.input == StreamKind::terminal;
    const bool output_terminal = streams.output == StreamKind::terminal;

    EndPlatform platform;
    platform.restore_terminal = undo_terminal_changes;
    if (output_terminal) platform.discard_typed_keys = discard_typed_keys;
    if (input_terminal && output_terminal) platform.wait_for_key = wait_for_terminal_key;
    set_end_platform(platform);

    if (output_terminal) {
        install_console_sink(make_terminal_sink(), false);
    } else {
        install_console_sink(make_bytes_sink(STDOUT_FILENO, 80, 25), true);
    }
    set_signal_flush(flush_console_for_signal);
    install_signal_handlers();

    std::unique_ptr<KeySource> keys = input_terminal ? make_terminal_key_source(STDIN_FILENO)
                                                     : make_input_bytes_key_source(STDIN_FILENO);
    std::unique_ptr<ReplyEcho> echo;
    if (output_terminal) {
        echo = make_console_echo();
    } else if (input_terminal) {
        echo = make_terminal_echo();
    } else {
        echo = make_silent_echo();
    }
    set_reply_input(std::move(keys), std::move(echo));
}

}  // namespace

void start_tool(std::string_view module_name) {
    // Without standard output nothing can be told; that stays a failed start.
    if (fcntl(STDOUT_FILENO, F_GETFL) < 0) end_at_startup("Error during run-time initialization");
    if (!open_on_null_when_closed(STDIN_FILENO, O_RDONLY) ||
        !open_on_null_when_closed(STDERR_FILENO, O_WRONLY)) {
        end_at_startup("Error during run-time initialization");
    }
    try {
        set_module_name(module_name);
        choose_terminal_services();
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
