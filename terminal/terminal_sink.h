#pragma once

#include <memory>

#include "common/console_sink.h"

// The console's sink for standard output when it is a terminal: it asks the
// terminal for its size and cursor, keeps the console's scroll region, and
// sends only the cells that changed, at most every 16 ms.
std::unique_ptr<ConsoleSink> make_terminal_sink();
