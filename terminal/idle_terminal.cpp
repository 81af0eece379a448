#include "terminal/idle_terminal.h"

#include <unistd.h>

void IdleTerminal::start() {
    if (mode_.taken() || isatty(STDIN_FILENO) == 0) return;
    mode_.take(STDIN_FILENO, TerminalMode::quiet, TypedAtEnd::discard);
}
