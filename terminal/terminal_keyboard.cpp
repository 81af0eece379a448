/*
 * Hands out keys from standard input between start and stop, and empty keys outside that time.
 * poll_key empties the decoder before it waits, so several keys that came in one read are given
 * one by one. peek_key calls it with no wait and parks the result in peeked_, which the next
 * poll_key takes before anything else.
 */
#include "terminal/terminal_keyboard.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <utility>

#include "terminal/monotonic_clock.h"
#include "terminal/standard_streams.h"

bool TerminalKeyboard::start() {
    if (started_) return true;
    if (standard_streams().input != StreamKind::terminal) return false;
    if (!mode_.take(STDIN_FILENO, TerminalMode::picture_keys)) return false;
    reader_.set_descriptor(STDIN_FILENO);
    reader_.clear();
    peeked_.reset();
    started_ = true;
    return true;
}

Key TerminalKeyboard::poll_key(std::chrono::milliseconds wait) {
    if (!started_) return {};
    if (peeked_) return *std::exchange(peeked_, std::nullopt);
    // One deadline for the whole call, so that signals, incomplete sequences and skipped keys do
    // not lengthen the wait.
    const long long deadline = monotonic_ms() + wait.count();
    for (;;) {
        while (std::optional<Key> decoded = reader_.take_key()) {
            // A key that gives no code is dropped, and the wait goes on.
            if (key_gives_code(*decoded)) return *decoded;
        }
        pollfd waiting{STDIN_FILENO, POLLIN, 0};
        const int ready =
            poll(&waiting, 1, reader_.wait_limit_ms(std::max(deadline - monotonic_ms(), 0LL)));
        if (ready < 0) {
            if (errno == EINTR) continue;
            return input_ended_key();
        }
        // Tested before the hang-up, so that bytes still unread when the terminal goes are
        // delivered first.
        if ((waiting.revents & POLLIN) != 0) {
            const TerminalKeyReader::Arrival arrival = reader_.read_arrived();
            if (arrival == TerminalKeyReader::Arrival::bytes) continue;
            if (arrival == TerminalKeyReader::Arrival::end) return input_ended_key();
        } else if ((waiting.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0) {
            return input_ended_key();
        }
        // Tested after the poll, so that a wait of 0 still looks at the terminal once.
        if (monotonic_ms() >= deadline) return {};
    }
}

Key TerminalKeyboard::peek_key() {
    if (!started_) return {};
    if (!peeked_) {
        const Key key = poll_key(std::chrono::milliseconds(0));
        if (key.is_none()) return {};
        // The end is parked too: the caller of peek_key sees no key, and the next poll_key reports
        // the end.
        peeked_ = key;
    }
    // The end of the keys is no key to look ahead at.
    return peeked_->is_input_ended() ? Key{} : *peeked_;
}

void TerminalKeyboard::take_signal_keys_as_keys() {
    if (started_) mode_.set(TerminalMode::picture_keys_signal_keys_as_keys);
}

void TerminalKeyboard::stop() {
    if (!started_) return;
    mode_.give_back();
    started_ = false;
}
