#include "display/display_backend.h"

std::unique_ptr<DisplayBackend> make_window_backend(DriverChoice) { return nullptr; }
