#pragma once

#include <chrono>

#include "common/key.h"

// Keys from a redirected standard input: each byte is one character key.

// True when standard input is not a terminal.
bool standard_input_redirected();

// The next byte of standard input as a key, waiting up to `wait` for one
// to arrive; Key{} when none came, input_ended_key() at the end of the input.
// Reads one byte at a time, so that nothing beyond the key is taken from
// the input.
Key read_standard_input_key(std::chrono::milliseconds wait);

// Whether a byte (or the end) of standard input is waiting; takes nothing.
bool standard_input_key_waiting();
