#include "terminal/terminal_keys.h"

#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>

#include "common/console.h"
#include "terminal/pending_keys.h"
#include "terminal/terminal_guard.h"

namespace {

// The settings found before the first reply, and the two that the key
// source sets, for the undo and redo that the signal handlers run: kept
// where they need no object.
int raw_descriptor = -1;
termios saved_settings{};
termios raw_settings{};
termios between_settings{};
const termios* volatile current_settings = nullptr;

void undo_terminal_modes() {
    if (raw_descriptor >= 0) tcsetattr(raw_descriptor, TCSANOW, &saved_settings);
}

void redo_terminal_modes() {
    if (raw_descriptor >= 0 && current_settings != nullptr) {
        tcsetattr(raw_descriptor, TCSANOW, current_settings);
    }
}

void set_terminal_modes(const termios& settings) {
    current_settings = &settings;
    redo_terminal_modes();
}

class TerminalKeySource final : public KeySource {
  public:
    explicit TerminalKeySource(int descriptor) : descriptor_(descriptor) {}
    ~TerminalKeySource() override {
        if (change_ < 0) return;
        undo_terminal_modes();
        remove_terminal_change(change_);
        change_ = -1;
    }
    TerminalKeySource(const TerminalKeySource&) = delete;
    TerminalKeySource& operator=(const TerminalKeySource&) = delete;

    void begin_reply() override {
        if (!typed_ahead_taken_) {
            decoder_.feed(take_typed_ahead());
            typed_ahead_taken_ = true;
        }
        if (change_ < 0) {
            if (tcgetattr(descriptor_, &saved_settings) != 0) return;
            raw_settings = saved_settings;
            raw_settings.c_iflag &= static_cast<tcflag_t>(
                ~(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON));
            raw_settings.c_lflag &= static_cast<tcflag_t>(~(ECHO | ECHONL | ICANON | ISIG | IEXTEN));
            raw_settings.c_cc[VMIN] = 1;
            raw_settings.c_cc[VTIME] = 0;
            // Between replies the terminal is in its own mode again, but a
            // Ctrl+\ typed ahead there is the key of the next reply, not a
            // quit signal: these tools break with Ctrl+C.
            between_settings = saved_settings;
            between_settings.c_cc[VQUIT] = _POSIX_VDISABLE;
            raw_descriptor = descriptor_;
            change_ = add_terminal_change({undo_terminal_modes, redo_terminal_modes});
        }
        set_terminal_modes(raw_settings);
        decoder_.feed(read_pending_keys(descriptor_));
    }

    void end_reply() override {
        if (change_ >= 0) set_terminal_modes(between_settings);
    }

    std::optional<TerminalKey> next_key() override {
        for (;;) {
            if (std::optional<TerminalKey> key = decoder_.take_key()) return key;
            const bool more_may_follow = decoder_.waiting_for_more();
            if (!more_may_follow) flush_console();
            pollfd waiting{descriptor_, POLLIN, 0};
            int ready = poll(&waiting, 1, more_may_follow ? escape_timeout_ms : -1);
            if (ready < 0) {
                if (errno == EINTR) continue;
                return std::nullopt;
            }
            if (ready == 0) {
                decoder_.time_out();
                continue;
            }
            char bytes[64];
            ssize_t count = read(descriptor_, bytes, sizeof bytes);
            if (count < 0 && (errno == EINTR || errno == EAGAIN)) continue;
            if (count <= 0) {
                // The terminal has gone; what was held is all there is.
                decoder_.time_out();
                if (decoder_.has_key()) continue;
                return std::nullopt;
            }
            decoder_.feed(std::string_view(bytes, static_cast<std::size_t>(count)));
        }
    }

  private:
    int descriptor_;
    KeyDecoder decoder_;
    bool typed_ahead_taken_ = false;
    TerminalChangeId change_ = -1;
};

}  // namespace

std::unique_ptr<KeySource> make_terminal_key_source(int descriptor) {
    return std::make_unique<TerminalKeySource>(descriptor);
}
