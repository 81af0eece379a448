#pragma once

#include <memory>

#include "common/console_sink.h"

// The console's sink for a redirected standard output: the bytes of the
// text to `descriptor`, with `columns` columns counted.
std::unique_ptr<ConsoleSink> make_bytes_sink(int descriptor, int columns, int rows);
