#include "display/display_backend.h"

std::unique_ptr<DisplayBackend> make_headless_backend() { return nullptr; }
