/*
 * Drains what a terminal already holds, polling with a zero timeout until nothing is ready, then
 * turns each line feed into a carriage return.
 */
#include "terminal/pending_keys.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>

std::string read_pending_keys(int descriptor) {
    std::string pending;
    pollfd waiting{descriptor, POLLIN, 0};
    char bytes[256];
    while (poll(&waiting, 1, 0) > 0) {
        ssize_t count = read(descriptor, bytes, sizeof bytes);
        if (count <= 0) break;
        pending.append(bytes, static_cast<std::size_t>(count));
    }
    std::replace(pending.begin(), pending.end(), '\n', '\r');
    return pending;
}
