/*
 * Calls write in a loop, moving past the bytes each call took, until none are left or one fails
 * for good.
 */
#include "terminal/write_all.h"

#include <unistd.h>

#include <cerrno>

void write_all(int descriptor, std::string_view bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        ssize_t written = write(descriptor, bytes.data() + done, bytes.size() - done);
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return;
        done += static_cast<std::size_t>(written);
    }
}
