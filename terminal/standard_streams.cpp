/*
 * Asks isatty about both streams on the first call and gives that answer ever after, so a
 * descriptor redirected later is not noticed.
 */
#include "terminal/standard_streams.h"

#include <fcntl.h>
#include <unistd.h>

namespace {

StreamKind kind_of(int descriptor) {
    return isatty(descriptor) != 0 ? StreamKind::terminal : StreamKind::redirected;
}

}  // namespace

const StandardStreams& standard_streams() {
    static const StandardStreams found{kind_of(STDIN_FILENO), kind_of(STDOUT_FILENO)};
    return found;
}

int terminal_input_descriptor() {
    if (standard_streams().input == StreamKind::terminal) return STDIN_FILENO;
    // A failed open is kept as well and not tried again.
    static const int tty = open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
    return tty;
}
