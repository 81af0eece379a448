#include "terminal/terminal_keyboard.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string_view>

#include "terminal/monotonic_clock.h"

bool TerminalKeyboard::start() {
    if (started_) return true;
    if (isatty(STDIN_FILENO) == 0 || !mode_.take(STDIN_FILENO, TerminalMode::picture_keys)) return false;
    decoder_.clear();
    started_ = true;
    return true;
}

Key TerminalKeyboard::poll_key(std::chrono::milliseconds wait) {
    if (!started_) return {};
    const long long deadline = monotonic_ms() + wait.count();
    for (;;) {
        while (std::optional<Key> decoded = decoder_.take_key()) {
            if (key_gives_code(*decoded)) return *decoded;
        }
        const long long now = monotonic_ms();
        if (decoder_.waiting_for_more() && now - last_byte_ms_ >= escape_timeout_ms) {
            // Nothing followed in time: an Esc on its own, or Alt+key.
            decoder_.time_out();
            continue;
        }
        long long timeout = std::max(deadline - now, 0LL);
        if (decoder_.waiting_for_more())
            timeout = std::min(timeout, last_byte_ms_ + escape_timeout_ms - now);
        pollfd waiting{STDIN_FILENO, POLLIN, 0};
        const int ready = poll(&waiting, 1, static_cast<int>(timeout));
        if (ready < 0) {
            if (errno == EINTR) continue;
            return input_ended_key();
        }
        if ((waiting.revents & POLLIN) != 0) {
            char bytes[256];
            const ssize_t got = read(STDIN_FILENO, bytes, sizeof bytes);
            if (got > 0) {
                decoder_.feed(std::string_view(bytes, static_cast<std::size_t>(got)));
                last_byte_ms_ = monotonic_ms();
                continue;
            }
            if (got == 0 || (errno != EAGAIN && errno != EINTR)) return input_ended_key();
        } else if ((waiting.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0) {
            return input_ended_key();
        }
        if (monotonic_ms() >= deadline) return {};
    }
}

void TerminalKeyboard::take_signal_keys_as_keys() {
    if (started_) mode_.set(TerminalMode::picture_keys_signal_keys_as_keys);
}

void TerminalKeyboard::stop() {
    if (!started_) return;
    mode_.give_back();
    started_ = false;
}
