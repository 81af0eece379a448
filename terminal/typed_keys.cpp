#include "terminal/typed_keys.h"

#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>

#include "common/console.h"
#include "terminal/raw_mode.h"
#include "terminal/standard_streams.h"

namespace {

std::string typed_ahead;

// Keys read while waiting and not needed (after the key of a key wait).
void drain_input(int descriptor, int quiet_ms) {
    pollfd waiting{descriptor, POLLIN, 0};
    char scrap[64];
    while (poll(&waiting, 1, quiet_ms) > 0 && read(descriptor, scrap, sizeof scrap) > 0) {
    }
}

}  // namespace

void keep_typed_ahead(std::string bytes) { typed_ahead = std::move(bytes); }

std::string take_typed_ahead() {
    std::string taken;
    taken.swap(typed_ahead);
    return taken;
}

void discard_typed_keys() {
    int descriptor = terminal_input_descriptor();
    if (descriptor >= 0) tcflush(descriptor, TCIFLUSH);
    typed_ahead.clear();
}

void wait_for_terminal_key() {
    flush_console();
    int descriptor = terminal_input_descriptor();
    if (descriptor < 0) return;
    RawMode raw;
    raw.take(descriptor, TerminalMode::key_wait_signal_keys_as_keys);
    tcflush(descriptor, TCIFLUSH);
    char key = 0;
    while (read(descriptor, &key, 1) < 0 && errno == EINTR) {
    }
    // The rest of an escape sequence belongs to the same key.
    drain_input(descriptor, 30);
}
