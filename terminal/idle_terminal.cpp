#include "terminal/idle_terminal.h"

#include <termios.h>
#include <unistd.h>

#include "terminal/terminal_guard.h"

namespace {

// For the undo and redo of the terminal guard, which run in signal
// handlers: plain data only.
termios saved_settings{};
termios quiet_settings{};

void discard_and_give_back() {
    tcflush(STDIN_FILENO, TCIFLUSH);
    tcsetattr(STDIN_FILENO, TCSANOW, &saved_settings);
}

void quiet_again() { tcsetattr(STDIN_FILENO, TCSANOW, &quiet_settings); }

}  // namespace

void IdleTerminal::start() {
    if (started_ || isatty(STDIN_FILENO) == 0 || tcgetattr(STDIN_FILENO, &saved_settings) != 0)
        return;
    quiet_settings = saved_settings;
    quiet_settings.c_lflag &= static_cast<tcflag_t>(~(ECHO | ECHONL));
    if (tcsetattr(STDIN_FILENO, TCSANOW, &quiet_settings) != 0) return;
    change_ = add_terminal_change({discard_and_give_back, quiet_again});
    started_ = true;
}

void IdleTerminal::stop() {
    if (!started_) return;
    discard_and_give_back();
    remove_terminal_change(change_);
    started_ = false;
}
