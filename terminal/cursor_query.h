#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

#include "common/text_grid.h"

// The question ESC [ 6 n: where is the terminal's cursor? The answer is
// ESC [ row ; column R, among whatever else arrives meanwhile: keys typed
// ahead, which belong to the program's first reader of keys.

struct CursorReply {
    TextPosition position;
    // The bytes before and after the answer.
    std::string typed;
};

// The first complete answer in `received`; nothing when none is there yet.
std::optional<CursorReply> find_cursor_reply(std::string_view received);

struct CursorAnswer {
    // Nothing when the terminal did not answer within the timeout.
    std::optional<TextPosition> position;
    // Keys typed before the question and while it waited, in their order.
    std::string typed_ahead;
};

// Asks through `output` and reads the answer from the terminal `input`,
// which is in raw mode meanwhile.
CursorAnswer ask_cursor_position(int input, int output, std::chrono::milliseconds timeout);
