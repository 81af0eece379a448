#pragma once

#include <memory>

#include "common/reply_editor.h"

// Keys from the terminal on `descriptor`, decoded from what it sends. While
// a reply is edited the terminal is in raw mode: no echo of its own, no
// line editing, and no signal keys, so that Ctrl+C arrives as the byte 3
// (the break key) and Ctrl+Z and Ctrl+\ as their codes. The mode is undone
// after the reply and by every end and signal. Keys typed ahead while the
// console asked the terminal for its cursor come first.
std::unique_ptr<KeySource> make_terminal_key_source(int descriptor);
