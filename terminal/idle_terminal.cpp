/*
 * Turns off echo on a standard input terminal; starting again while taken changes nothing.
 */
#include "terminal/idle_terminal.h"

#include <unistd.h>

#include "terminal/standard_streams.h"

void IdleTerminal::start() {
    if (mode_.taken() || standard_streams().input != StreamKind::terminal) return;
    mode_.take(STDIN_FILENO, TerminalMode::quiet, TypedAtEnd::discard);
}
