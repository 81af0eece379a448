#pragma once

#include <memory>

#include "common/reply_editor.h"

// Keys from the terminal on `descriptor`, decoded from what it sends. While
// a reply is edited the terminal is in raw mode: no echo of its own, no
// line editing, and no signal keys, so that Ctrl+C arrives as the byte 3
// (the break key) and Ctrl+Z and Ctrl+\ as their codes. After the reply the
// terminal's own mode comes back, without its quit key (a Ctrl+\ typed
// ahead stays a key); every end and signal restores the mode found before
// the first reply. Keys typed ahead while the console asked the terminal
// for its cursor come first.
std::unique_ptr<KeySource> make_terminal_key_source(int descriptor);
