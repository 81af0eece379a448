#include "display/display.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <thread>

#include "common/console.h"
#include "common/failure.h"
#include "common/program_end.h"
#include "display/display_backend.h"
#include "display/screen_model.h"
#include "display/text_layer.h"
#include "terminal/monotonic_clock.h"
#include "terminal/standard_input.h"
#include "terminal/typed_keys.h"

namespace {

using Clock = MonotonicClock;

// An idle key poll presents at once. A picture that a waiting key is about
// to replace is not shown, as a terminal that cannot keep up drops frames:
// every point plotted reaches the model, only showing it is put off. While a
// long drawing runs with no key waiting, the picture so far shows this
// often:
constexpr auto present_interval = std::chrono::milliseconds(16);
// and while keys keep waiting, one picture still shows this often, so that
// a long run of typed-ahead keys shows where it has got to.
constexpr auto backlog_present_interval = std::chrono::milliseconds(250);
// How long an idle key poll may wait for the event source.
constexpr auto idle_wait = std::chrono::milliseconds(10);
// plot_point looks at the clock only every so many points.
constexpr unsigned plots_between_clock_checks = 4096;

enum class Screen { text, graphics };

struct Display {
    Screen screen = Screen::text;
    ScreenModel model;
    TextLayer layer{model};
    std::unique_ptr<DisplayBackend> backend;
    BackendKind kind = BackendKind::headless;
    KeyInput keys = KeyInput::from_backend;
    std::string title = "zorvanik";
    Clock::time_point last_present{};
    unsigned plots_since_check = 0;
    PictureSkipping skipping = PictureSkipping::skip_replaced;
    // The key of redirected standard input that peek_key read; the next
    // poll gives it.
    std::optional<Key> peeked_input;
};

Display* the_display = nullptr;

PictureSkipping skipping_from_environment() {
    const char* value = std::getenv("ZORVANIK_PRESENT");
    if (value != nullptr && std::string_view(value) == "every") return PictureSkipping::show_every;
    return PictureSkipping::skip_replaced;
}

// Set up by the first display operation of the run; from then on every end
// returns to the start-up screen.
[[gnu::noinline]] Display& create_display() {
    the_display = new Display;
    the_display->skipping = skipping_from_environment();
    take_screen_action();
    return *the_display;
}

Display& display() { return the_display != nullptr ? *the_display : create_display(); }

void present_now(Display& d) {
    d.backend->set_title(d.title);
    d.backend->present(d.model);
    d.last_present = Clock::now();
}

bool key_waiting(Display& d) {
    if (d.keys == KeyInput::from_standard_input &&
        (d.peeked_input || standard_input_key_waiting())) {
        return true;
    }
    return d.backend->key_waiting();
}

// The picture so far, during a long drawing. Kept out of line: plot_point
// comes here only every so many points.
[[gnu::noinline]] void present_drawing_if_due(Display& d) {
    if (Clock::now() - d.last_present < present_interval) return;
    if (d.skipping == PictureSkipping::skip_replaced && key_waiting(d)) return;
    present_now(d);
}

[[noreturn]] void refuse_graphics(const std::string& reason, std::source_location site) {
    flush_console();
    std::fprintf(stderr, "display: %s\n", reason.c_str());
    std::fflush(stderr);
    raise_error(ErrorNumber::illegal_function_call, site);
}

struct Started {
    std::unique_ptr<DisplayBackend> backend;
    BackendKind kind = BackendKind::headless;
    std::string failure_reason;
};

Started start_kind(BackendKind kind, DriverChoice choice, KeyInput keys) {
    Started started{make_backend(kind, choice), kind, {}};
    StartResult result = started.backend->start(keys);
    if (!result.started()) {
        started.backend.reset();
        started.failure_reason =
            std::string(backend_kind_name(kind)) + " display: " + result.failure_reason;
    }
    return started;
}

bool variable_set(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr && *value != '\0';
}

// ZORVANIK_DISPLAY names the backend; without it, a window where there is a
// graphical display, the terminal when standard output is one, else the
// headless screen.
Started start_backend(KeyInput keys) {
    const char* forced = std::getenv("ZORVANIK_DISPLAY");
    if (forced != nullptr && *forced != '\0') {
        std::optional<BackendKind> kind = parse_backend_kind(forced);
        if (!kind) {
            return {nullptr, BackendKind::headless,
                    "unknown ZORVANIK_DISPLAY value \"" + std::string(forced) +
                        "\" (window, terminal or headless)"};
        }
        return start_kind(*kind, DriverChoice::forced, keys);
    }
    if (variable_set("DISPLAY") || variable_set("WAYLAND_DISPLAY")) {
        Started window = start_kind(BackendKind::window, DriverChoice::automatic, keys);
        if (window.backend != nullptr) return window;
    }
    if (!console_output_redirected())
        return start_kind(BackendKind::terminal, DriverChoice::automatic, keys);
    return start_kind(BackendKind::headless, DriverChoice::automatic, keys);
}

// The failure report's "Hit any key" on the screen that shows it.
void wait_for_backend_key() {
    Display& d = display();
    if (d.backend == nullptr) {
        wait_for_terminal_key();
        return;
    }
    present_now(d);
    d.backend->take_signal_keys_as_keys();
    for (;;) {
        Key key = d.backend->poll_key(std::chrono::milliseconds(0));
        if (key.is_none()) break;
        if (key.is_input_ended()) return;
    }
    for (;;) {
        Key key = d.backend->poll_key(std::chrono::milliseconds(100));
        if (!key.is_none()) return;
    }
}

// Gives the screen back to the console; the model's contents go with it.
void leave_graphics(Display& d) {
    present_now(d);
    d.backend->stop();
    d.backend.reset();
    d.screen = Screen::text;
    set_graphics_screen_hooks(nullptr);
    set_key_wait(nullptr);
    hand_text_to(nullptr);
}

Key take_standard_input_key(Display& d, std::chrono::milliseconds wait) {
    if (!d.peeked_input) return read_standard_input_key(wait);
    const Key key = *d.peeked_input;
    d.peeked_input.reset();
    return key;
}

Key next_key(Display& d, std::chrono::milliseconds wait) {
    if (d.screen == Screen::graphics) {
        if (d.keys == KeyInput::from_standard_input) {
            // The backend's own events (a closed window) still count.
            Key own = d.backend->poll_key(std::chrono::milliseconds(0));
            if (own.is_input_ended()) return own;
            return take_standard_input_key(d, wait);
        }
        return d.backend->poll_key(wait);
    }
    if (standard_input_redirected()) return take_standard_input_key(d, wait);
    // No backend reads the terminal's keys on the text screen; a key loop
    // there still must not burn a core.
    if (wait.count() > 0) std::this_thread::sleep_for(wait);
    return {};
}

void follow_text_position(TextPosition position) { the_display->layer.set_position(position); }
void leave_graphics_screen() { leave_graphics(*the_display); }
constexpr GraphicsScreenHooks graphics_hooks{follow_text_position, leave_graphics_screen};

}  // namespace

void enter_graphics_screen(std::source_location site) {
    Display& d = display();
    if (d.screen == Screen::graphics) return;
    const KeyInput keys =
        standard_input_redirected() ? KeyInput::from_standard_input : KeyInput::from_backend;
    // What the console wrote so far reaches the text screen before another
    // screen may take the terminal.
    flush_console();
    Started started = start_backend(keys);
    if (started.backend == nullptr) refuse_graphics(started.failure_reason, site);
    d.backend = std::move(started.backend);
    d.kind = started.kind;
    d.keys = keys;
    d.model.reset();
    d.layer.set_position({1, 1});
    d.screen = Screen::graphics;
    set_graphics_screen_hooks(&graphics_hooks);
    hand_text_to(&d.layer);
    set_console_screen(text_columns, text_rows, ScreenClear::no);
    d.backend->set_title(d.title);
    if (d.kind != BackendKind::headless) set_key_wait(wait_for_backend_key);
    present_now(d);
}

void enter_text_screen(std::source_location) {
    Display& d = display();
    if (d.screen == Screen::text) return;
    leave_graphics(d);
    set_console_screen(text_columns, text_rows, ScreenClear::yes);
}

void set_palette_entry(std::int16_t entry, std::int32_t colour, std::source_location site) {
    Display& d = display();
    if (colour == -1) return;
    if ((static_cast<std::uint32_t>(colour) & ~0x003F3F3Fu) != 0) {
        raise_error(ErrorNumber::illegal_function_call, site);
    }
    if (d.screen != Screen::graphics) return;
    const auto value = static_cast<std::uint32_t>(colour);
    d.model.set_palette_entry(
        static_cast<std::uint8_t>(entry),
        {static_cast<std::uint8_t>(value & 0x3F), static_cast<std::uint8_t>((value >> 8) & 0x3F),
         static_cast<std::uint8_t>((value >> 16) & 0x3F)});
}

void plot_point(Working x, Working y, std::int16_t colour, std::source_location site) {
    Display& d = display();
    if (d.screen != Screen::graphics) raise_error(ErrorNumber::illegal_function_call, site);
    plot_whole_point(to_int32(x, site), to_int32(y, site), colour, site);
}

void plot_whole_point(std::int32_t x, std::int32_t y, std::int16_t colour,
                      std::source_location site) {
    Display& d = display();
    if (d.screen != Screen::graphics) raise_error(ErrorNumber::illegal_function_call, site);
    const auto x_px = static_cast<std::int16_t>(static_cast<std::uint16_t>(x));
    const auto y_px = static_cast<std::int16_t>(static_cast<std::uint16_t>(y));
    if (x_px >= 0 && x_px < screen_width_px && y_px >= 0 && y_px < screen_height_px) {
        d.model.set_point(x_px, y_px, static_cast<std::uint8_t>(colour));
    }
    if (++d.plots_since_check == plots_between_clock_checks) {
        d.plots_since_check = 0;
        present_drawing_if_due(d);
    }
}

Key poll_key() {
    Display& d = display();
    const bool graphics = d.screen == Screen::graphics;
    if (!graphics) flush_console();
    if (graphics && d.skipping == PictureSkipping::show_every) present_now(d);
    Key key = next_key(d, std::chrono::milliseconds(0));
    if (key.is_none()) {
        // Nothing is waiting: bring the picture and the console's text up to
        // date before resting, so that a script reading redirected status
        // lines sees the numbers of its last key.
        if (graphics) present_now(d);
        flush_console();
        key = next_key(d, idle_wait);
    } else if (graphics && Clock::now() - d.last_present >= backlog_present_interval) {
        present_now(d);
    }
    if (key.is_input_ended()) end_program();
    return key;
}

Key peek_key() {
    Display& d = display();
    if (d.screen != Screen::graphics) return {};
    if (d.keys == KeyInput::from_backend) return d.backend->peek_key();
    // The backend's own events come first at the next poll.
    if (d.backend->key_waiting()) return {};
    if (!d.peeked_input) {
        if (!standard_input_key_waiting()) return {};
        // Standard input cannot be read without taking the byte: it waits
        // here for the next poll.
        const Key key = read_standard_input_key(std::chrono::milliseconds(0));
        if (key.is_none()) return {};
        d.peeked_input = key;
    }
    return *d.peeked_input;
}

void set_display_title(std::string_view title) {
    Display& d = display();
    d.title = std::string(title);
    // The title goes with the next picture: one that a waiting key replaces
    // at once is not shown either.
}

const std::string& display_title() { return display().title; }

const ScreenModel* graphics_screen_model() {
    if (the_display == nullptr || the_display->screen != Screen::graphics) return nullptr;
    return &the_display->model;
}

void set_picture_skipping(PictureSkipping skipping) { display().skipping = skipping; }
PictureSkipping picture_skipping() { return display().skipping; }
