/*
 * Turns redirected input into keys with poll and one-byte reads, and keeps no buffer or state of
 * its own between calls.
 */
#include "terminal/standard_input.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>

#include "terminal/standard_streams.h"

bool standard_input_redirected() { return standard_streams().input == StreamKind::redirected; }

Key read_standard_input_key(std::chrono::milliseconds wait) {
    pollfd input{STDIN_FILENO, POLLIN, 0};
    int ready = 0;
    do {
        // A signal starts the whole wait again, since the time already spent is not subtracted.
        ready = poll(&input, 1, static_cast<int>(wait.count()));
    } while (ready < 0 && errno == EINTR);
    if (ready == 0) return {};
    // Readable, at its end, or broken: read tells which.
    unsigned char byte = 0;
    ssize_t got = 0;
    do {
        got = read(STDIN_FILENO, &byte, 1);
    } while (got < 0 && errno == EINTR);
    if (got == 1) return character_key(byte);
    if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return {};
    return input_ended_key();
}

bool standard_input_key_waiting() {
    pollfd input{STDIN_FILENO, POLLIN, 0};
    int ready = 0;
    do {
        ready = poll(&input, 1, 0);
    } while (ready < 0 && errno == EINTR);
    // A failed poll (-1) counts as waiting too, which leads the caller on to the read that tells
    // what happened.
    return ready != 0;
}
