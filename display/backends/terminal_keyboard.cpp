/*
 * Reads keys from standard input without line editing or echo and hands them out one at a time,
 * within a time limit. After start has switched the terminal's modes, poll_key feeds the bytes it
 * reads to the decoder and returns the keys that come out, while peek_key holds one back for the
 * next poll_key. The settings are shared by all keyboards, so only one may be started at a time;
 * stop restores them.
 */
#include "display/backends/terminal_keyboard.h"

#include <poll.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string_view>
#include <utility>

#include "common/terminal_guard.h"

namespace {

// For the undo and redo of the terminal guard, which run in signal
// handlers: plain data only.
termios saved_settings{};
termios raw_settings{};
bool modes_changed = false;

void give_back_modes() {
    if (modes_changed) tcsetattr(STDIN_FILENO, TCSANOW, &saved_settings);
}

void take_modes_again() {
    if (modes_changed) tcsetattr(STDIN_FILENO, TCSANOW, &raw_settings);
}

long long now_ms() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return now.tv_sec * 1000LL + now.tv_nsec / 1'000'000;
}

}  // namespace

bool TerminalKeyboard::start() {
    if (started_) return true;
    if (isatty(STDIN_FILENO) == 0 || tcgetattr(STDIN_FILENO, &saved_settings) != 0) return false;
    raw_settings = saved_settings;
    raw_settings.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO | IEXTEN));
    // Ctrl+S and Ctrl+Q then arrive as bytes, Enter stays a carriage return apart from Ctrl+J, and
    // the eighth bit survives.
    raw_settings.c_iflag &= static_cast<tcflag_t>(~(IXON | ICRNL | INLCR | IGNCR | ISTRIP));
    raw_settings.c_cc[VMIN] = 0;
    raw_settings.c_cc[VTIME] = 0;
    // A refusal does not fail start; the flag then keeps the undo and redo from touching the
    // settings.
    modes_changed = tcsetattr(STDIN_FILENO, TCSANOW, &raw_settings) == 0;
    change_ = add_terminal_change({give_back_modes, take_modes_again});
    decoder_.clear();
    peeked_.reset();
    started_ = true;
    return true;
}

DisplayKey TerminalKeyboard::poll_key(std::chrono::milliseconds wait) {
    if (!started_) return {};
    if (peeked_) return *std::exchange(peeked_, std::nullopt);
    const long long deadline = now_ms() + wait.count();
    for (;;) {
        // One read can bring several keys, so the decoder is emptied before waiting again.
        while (std::optional<TerminalKey> decoded = decoder_.take_key()) {
            DisplayKey key = display_key_of(*decoded);
            if (!key.is_none()) return key;
        }
        const long long now = now_ms();
        if (decoder_.waiting_for_more() && now - last_byte_ms_ >= escape_timeout_ms) {
            // Nothing followed in time: an Esc on its own, or Alt+key.
            decoder_.time_out();
            continue;
        }
        long long timeout = std::max(deadline - now, 0LL);
        // Wakes early to settle a lone Esc: with 500 ms of wait left but 20 ms of the escape
        // timeout, poll sleeps 20.
        if (decoder_.waiting_for_more())
            timeout = std::min(timeout, last_byte_ms_ + escape_timeout_ms - now);
        pollfd waiting{STDIN_FILENO, POLLIN, 0};
        const int ready = poll(&waiting, 1, static_cast<int>(timeout));
        if (ready < 0) {
            if (errno == EINTR) continue;
            return DisplayKey::ended();
        }
        // Tested before a hangup, so bytes that came ahead of it are still read.
        if ((waiting.revents & POLLIN) != 0) {
            char bytes[256];
            const ssize_t got = read(STDIN_FILENO, bytes, sizeof bytes);
            if (got > 0) {
                decoder_.feed(std::string_view(bytes, static_cast<std::size_t>(got)));
                last_byte_ms_ = now_ms();
                continue;
            }
            if (got == 0 || (errno != EAGAIN && errno != EINTR)) return DisplayKey::ended();
        } else if ((waiting.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0) {
            return DisplayKey::ended();
        }
        if (now_ms() >= deadline) return {};
    }
}

DisplayKey TerminalKeyboard::peek_key() {
    if (!started_) return {};
    // An end of input is kept here too, so the next poll_key reports it.
    if (!peeked_) {
        const DisplayKey key = poll_key(std::chrono::milliseconds(0));
        if (key.is_none()) return {};
        peeked_ = key;
    }
    // The end of the keys is no key to look ahead at.
    return peeked_->kind == DisplayKey::Kind::input_ended ? DisplayKey{} : *peeked_;
}

void TerminalKeyboard::take_signal_keys_as_keys() {
    if (!started_ || !modes_changed) return;
    // Changed in raw_settings itself, so that the redo keeps it as well.
    raw_settings.c_lflag &= static_cast<tcflag_t>(~ISIG);
    tcsetattr(STDIN_FILENO, TCSANOW, &raw_settings);
}

void TerminalKeyboard::stop() {
    if (!started_) return;
    // Must run before modes_changed is cleared, or it would restore nothing.
    give_back_modes();
    remove_terminal_change(change_);
    modes_changed = false;
    started_ = false;
}
