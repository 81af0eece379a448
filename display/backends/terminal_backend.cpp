#include "display/display_backend.h"

// Stands in until the terminal backend exists: the display reports that
// this build has none.
std::unique_ptr<DisplayBackend> make_terminal_backend() { return nullptr; }
