/*
 * Translates backend kinds to names and back through one table, so both directions agree, and
 * builds a backend by calling the factory for its kind; a new kind needs a table row and a switch
 * case.
 */
#include "display/display_backend.h"

namespace {

struct KindName {
    BackendKind kind;
    std::string_view name;
};

constexpr KindName kind_names[] = {
    {BackendKind::window, "window"},
    {BackendKind::terminal, "terminal"},
    {BackendKind::headless, "headless"},
};

}  // namespace

std::optional<BackendKind> parse_backend_kind(std::string_view name) {
    for (const KindName& entry : kind_names) {
        if (entry.name == name) return entry.kind;
    }
    return std::nullopt;
}

std::string_view backend_kind_name(BackendKind kind) {
    for (const KindName& entry : kind_names) {
        if (entry.kind == kind) return entry.name;
    }
    return "?";
}

std::unique_ptr<DisplayBackend> make_backend(BackendKind kind, DriverChoice choice) {
    switch (kind) {
        case BackendKind::window:
            // Only the window backend depends on the driver choice.
            return make_window_backend(choice);
        case BackendKind::terminal:
            return make_terminal_backend();
        case BackendKind::headless:
            return make_headless_backend();
    }
    return nullptr;
}
