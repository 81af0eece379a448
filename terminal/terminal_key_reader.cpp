/*
 * Adds timing to the key decoder. Each feed stamps the time, take_key gives up waiting on held
 * bytes once escape_timeout_ms has passed since that stamp, and wait_limit_ms shortens the owner's
 * poll so that it wakes by then. The owner polls, calls read_arrived, and then take_key until it
 * comes back empty.
 */
#include "terminal/terminal_key_reader.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>

#include "terminal/monotonic_clock.h"

void TerminalKeyReader::feed(std::string_view bytes) {
    decoder_.feed(bytes);
    last_byte_ms_ = monotonic_ms();
}

std::optional<Key> TerminalKeyReader::take_key() {
    for (;;) {
        if (std::optional<Key> key = decoder_.take_key()) return key;
        if (!decoder_.waiting_for_more() || monotonic_ms() - last_byte_ms_ < escape_timeout_ms)
            return std::nullopt;
        // Nothing followed in time.
        decoder_.time_out();
    }
}

int TerminalKeyReader::wait_limit_ms(long long wait_ms) const {
    if (decoder_.waiting_for_more()) {
        const long long left_ms = last_byte_ms_ + escape_timeout_ms - monotonic_ms();
        // With 20 ms left, a wait of -1 becomes 20 and a wait of 5 stays 5. A moment already past
        // becomes 0, since poll would take a negative number as a wait without end.
        wait_ms = wait_ms < 0 ? left_ms : std::min(wait_ms, left_ms);
        wait_ms = std::max(wait_ms, 0LL);
    }
    return static_cast<int>(std::min(wait_ms, static_cast<long long>(INT_MAX)));
}

TerminalKeyReader::Arrival TerminalKeyReader::read_arrived() {
    char bytes[256];
    const ssize_t got = read(descriptor_, bytes, sizeof bytes);
    if (got > 0) {
        feed(std::string_view(bytes, static_cast<std::size_t>(got)));
        return Arrival::bytes;
    }
    if (got < 0 && (errno == EAGAIN || errno == EINTR)) return Arrival::nothing;
    return Arrival::end;
}
