#pragma once

#include <string_view>

// Writes every byte to the descriptor, again after an interrupted or short
// write; a closed or full output loses the rest. Async-signal-safe, so the
// signal handlers write the terminal's last bytes with it too.
void write_all(int descriptor, std::string_view bytes);
