#pragma once

#include <memory>

#include "common/reply_editor.h"

// Keys from redirected standard input (a file or a pipe): each byte is the
// key of its code, so 8 is Backspace, 27 Esc, 3 the break key. A reply ends
// at a carriage return or a line feed, and a carriage return followed at
// once by a line feed ends only one reply. Bytes are read one at a time, so
// that what follows the last reply stays in the input for its next reader.
std::unique_ptr<KeySource> make_input_bytes_key_source(int descriptor);
