/*
 * Asks the terminal where its cursor is and separates the answer from keys typed around it.
 * ask_cursor_position switches to raw mode, drains earlier keys, sends the question, then searches
 * everything received so far after each read, since an answer may arrive in pieces. Bytes outside
 * the answer are returned as typed ahead, also after a timeout.
 */
#include "terminal/cursor_query.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>

#include "terminal/monotonic_clock.h"
#include "terminal/pending_keys.h"
#include "terminal/raw_mode.h"
#include "terminal/write_all.h"

namespace {

// Digits from `at` on as a number; a number too long for any screen stays
// at a bound instead of overflowing.
int read_number(std::string_view text, std::size_t& at) {
    constexpr int bound = 1'000'000;
    int value = 0;
    while (at < text.size() && text[at] >= '0' && text[at] <= '9') {
        // The bound holds at each digit, so the largest intermediate value is 10,000,009, which
        // fits an int.
        value = std::min(bound, value * 10 + (text[at++] - '0'));
    }
    return value;
}

}  // namespace

std::optional<CursorReply> find_cursor_reply(std::string_view received) {
    for (std::size_t escape = received.find("\x1b["); escape != std::string_view::npos;
         escape = received.find("\x1b[", escape + 1)) {
        std::size_t at = escape + 2;
        const int row = read_number(received, at);
        if (at >= received.size() || received[at] != ';') continue;
        ++at;
        const int column = read_number(received, at);
        // read_number gives 0 when there are no digits, so this also rejects an answer with a
        // number left out.
        if (at < received.size() && received[at] == 'R' && row > 0 && column > 0) {
            std::string typed(received.substr(0, escape));
            // For "a", ESC [5;7R and "b" the position is row 5, column 7, and the typed text is
            // "ab".
            typed.append(received.substr(at + 1));
            return CursorReply{{row, column}, std::move(typed)};
        }
    }
    return std::nullopt;
}

CursorAnswer ask_cursor_position(int input, int output, std::chrono::milliseconds timeout) {
    RawMode raw;
    raw.take(input, TerminalMode::key_wait);
    // Keys typed before this program had the terminal came through the line
    // discipline, which turned their Enter into a line feed.
    CursorAnswer answer;
    // Must come before the question: a later drain could swallow the answer and would alter line
    // feeds typed in raw mode.
    const std::string typed_earlier = read_pending_keys(input);
    write_all(output, "\x1b[6n");
    std::string received;
    const long long start_ms = monotonic_ms();
    for (;;) {
        if (std::optional<CursorReply> reply = find_cursor_reply(received)) {
            answer.position = reply->position;
            answer.typed_ahead = typed_earlier + reply->typed;
            return answer;
        }
        const long long elapsed_ms = monotonic_ms() - start_ms;
        if (elapsed_ms >= timeout.count()) break;
        pollfd waiting{input, POLLIN, 0};
        // A timeout or an interrupted wait returns to the top, where the clock decides whether to
        // go on.
        if (poll(&waiting, 1, static_cast<int>(timeout.count() - elapsed_ms)) <= 0) continue;
        char bytes[64];
        ssize_t count = read(input, bytes, sizeof bytes);
        if (count > 0) received.append(bytes, static_cast<std::size_t>(count));
    }
    answer.typed_ahead = typed_earlier + received;
    return answer;
}
