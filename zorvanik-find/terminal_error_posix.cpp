/*
 * Writes progress text straight to standard error and blanks its line when an ending signal comes.
 * erase_line_on_signal swaps the handlers in and out and leaves the column count for
 * erase_and_end, which restores the earlier action and raises the signal again to let that action
 * decide.
 */
#include <signal.h>
#include <unistd.h>

#include <cstddef>

#include "zorvanik-find/terminal_error.h"

namespace {

constexpr int ending_signals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};
volatile sig_atomic_t blank_columns = 0;
// What each signal did before, restored when the line is gone.
struct sigaction earlier_actions[sizeof ending_signals / sizeof ending_signals[0]];
bool handling = false;

void erase_and_end(int signal_number) {
    char blank[2 + 128];
    int length = 0;
    blank[length++] = '\r';
    // At most 128 blanks go in: with the two returns they fill all 130 bytes.
    for (int k = 0; k < blank_columns && length < 129; ++k) blank[length++] = ' ';
    blank[length++] = '\r';
    ssize_t ignored = write(STDERR_FILENO, blank, static_cast<std::size_t>(length));
    (void)ignored;
    for (std::size_t k = 0; k < sizeof ending_signals / sizeof ending_signals[0]; ++k) {
        if (ending_signals[k] == signal_number)
            sigaction(signal_number, &earlier_actions[k], nullptr);
    }
    // The signal is blocked while its handler runs, so this one waits for the return and then
    // meets the restored action.
    raise(signal_number);
}

}  // namespace

bool standard_error_is_terminal() { return isatty(STDERR_FILENO) == 1; }

void write_standard_error(std::string_view text) {
    while (!text.empty()) {
        const ssize_t written = write(STDERR_FILENO, text.data(), text.size());
        if (written <= 0) return;
        text.remove_prefix(static_cast<std::size_t>(written));
    }
}

void erase_line_on_signal(int columns) {
    blank_columns = columns;
    const bool wanted = columns > 0;
    // A changed count alone must not install again: earlier_actions would then hold erase_and_end
    // itself, and the raise would come back here.
    if (wanted == handling) return;
    handling = wanted;
    for (std::size_t k = 0; k < sizeof ending_signals / sizeof ending_signals[0]; ++k) {
        if (wanted) {
            struct sigaction action {};
            action.sa_handler = erase_and_end;
            sigemptyset(&action.sa_mask);
            sigaction(ending_signals[k], nullptr, &earlier_actions[k]);
            // A signal ignored at start (nohup) stays ignored.
            if (earlier_actions[k].sa_handler != SIG_IGN)
                sigaction(ending_signals[k], &action, nullptr);
        } else {
            sigaction(ending_signals[k], &earlier_actions[k], nullptr);
        }
    }
}
