#pragma once

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "common/key.h"
#include "display/screen_model.h"

// The seam between the display and the platform. A backend shows the
// graphics screen (the ScreenModel) somewhere and delivers the keys typed
// there. The display owns the model and all the rules; a backend only
// presents what the model holds.
//
// Life of a backend: created by make_backend when the program enters the
// graphics screen, started, then presented and polled while that screen is
// in use, and stopped when it is left (or at any end of the program). A
// backend is used from the program's one thread.

enum class BackendKind { window, terminal, headless };

// "window", "terminal" or "headless"; nothing for any other name.
std::optional<BackendKind> parse_backend_kind(std::string_view name);
std::string_view backend_kind_name(BackendKind kind);

// Where the keys come from while the backend is in use. With standard input
// redirected, the display reads the keys from it itself: the backend must
// then leave standard input alone, and its poll_key only lets it notice its
// own events (such as the window being closed).
enum class KeyInput { from_backend, from_standard_input };

// A window backend chosen by itself takes only a real display; one that was
// asked for by name also takes SDL's "offscreen" and "dummy" drivers, but
// only where SDL_VIDEODRIVER names them.
enum class DriverChoice { automatic, forced };

struct StartResult {
    // Empty when the backend started; else one line saying why not.
    std::string failure_reason;

    bool started() const { return failure_reason.empty(); }
};

class DisplayBackend {
  public:
    virtual ~DisplayBackend() = default;

    // Takes over a screen for the graphics screen. On failure nothing is
    // left changed, and the reason names what is missing.
    virtual StartResult start(KeyInput keys) = 0;

    // Shows the model as it is now. The display calls this whenever its key
    // poll finds no key waiting, at a bounded rate during a long drawing or
    // a long run of waiting keys, and once more right before stop; a picture
    // that a waiting key is about to replace is not shown. The model stays alive and at the same
    // address from start to stop, so a backend may keep a pointer to it; cheap when nothing changed
    // since the last present (see the model's change counts).
    virtual void present(const ScreenModel& model) = 0;

    // The next key that gives a character or a scan code. With none
    // waiting, waits up to `wait` for one (so an idle key loop does not
    // burn a core), then gives Key{} (none). A key
    // that is waiting comes at once, and nothing is drawn before it: the
    // rest of a picture that did not fit into one present is sent only
    // while no key is waiting. input_ended_key() when no more keys can
    // come: the window was closed or the terminal hung up.
    // Also used for the key wait of the failure report.
    virtual Key poll_key(std::chrono::milliseconds wait) = 0;

    // The failure report waits for any key: from here on the keys that a
    // terminal turns into signals (Ctrl+C, Ctrl+\, Ctrl+Z) are keys like
    // the others. Backends that read no terminal ignore it.
    virtual void take_signal_keys_as_keys() {}

    // Whether a key (or the end of the keys) is waiting now, without taking
    // it and without waiting. May read what has arrived into the backend's
    // own queue.
    virtual bool key_waiting() { return false; }

    // The key that poll_key would give next, without taking it and without
    // waiting; none when no key is waiting or the backend cannot tell (the
    // default, for a backend without a queue of its own).
    virtual Key peek_key() { return {}; }

    // Gives the screen back as it was before start.
    virtual void stop() = 0;

    // The window's title (the tool, its data file and the status lines'
    // numbers); backends without a title ignore it. Comes before start and
    // before every present, so it should be cheap when the title is the
    // same.
    virtual void set_title(std::string_view title) { (void)title; }
};

// One backend of the kind, not yet started.
std::unique_ptr<DisplayBackend> make_backend(BackendKind kind, DriverChoice choice);

// The backends, each in its own file under display/backends/.
std::unique_ptr<DisplayBackend> make_window_backend(DriverChoice choice);
std::unique_ptr<DisplayBackend> make_terminal_backend();
std::unique_ptr<DisplayBackend> make_headless_backend();
