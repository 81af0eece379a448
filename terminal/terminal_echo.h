#pragma once

#include <memory>

#include "common/reply_editor.h"

// Echo of the reply being typed on the terminal when standard output is
// redirected: the user sees what is typed there while the prompt and the
// completed reply go to the output. The echo knows nothing of where the
// terminal's cursor stands, so it moves only relative to it, along one row.
// A silent echo when there is no terminal to write to.
std::unique_ptr<ReplyEcho> make_terminal_echo();
