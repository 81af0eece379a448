/*
 * Bytes from a terminal become keys for the reply editor. begin_reply() switches to raw mode and
 * registers its undo and redo, next_key() feeds the decoder until it yields a key, and end_reply()
 * puts the settings back. The settings are shared by all sources through the variables below, so
 * only one source may hold raw mode at a time. The decoder lives as long as the source, so keys
 * left over from one reply are there for the next.
 */
#include "common/terminal_keys.h"

#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>

#include "common/console.h"
#include "common/pending_keys.h"
#include "common/terminal_guard.h"

namespace {

// The settings found before raw mode, for the undo that the signal
// handlers run: kept where they need no object.
int raw_descriptor = -1;
termios saved_settings{};
termios raw_settings{};

void undo_raw_mode() {
    if (raw_descriptor >= 0) tcsetattr(raw_descriptor, TCSANOW, &saved_settings);
}

void redo_raw_mode() {
    if (raw_descriptor >= 0) tcsetattr(raw_descriptor, TCSANOW, &raw_settings);
}

class TerminalKeySource final : public KeySource {
  public:
    explicit TerminalKeySource(int descriptor) : descriptor_(descriptor) {}
    ~TerminalKeySource() override { end_reply(); }
    TerminalKeySource(const TerminalKeySource&) = delete;
    TerminalKeySource& operator=(const TerminalKeySource&) = delete;

    void begin_reply() override {
        // Taken once and before anything is read from the descriptor, so that the keys keep the
        // order in which they were typed.
        if (!typed_ahead_taken_) {
            decoder_.feed(take_typed_ahead());
            typed_ahead_taken_ = true;
        }
        // While raw mode is held, saving again would store the raw settings as the ones to
        // restore. If the settings cannot be read, change_ stays -1 and end_reply() has nothing to
        // undo.
        if (change_ >= 0 || tcgetattr(descriptor_, &saved_settings) != 0) return;
        raw_settings = saved_settings;
        // Without ICRNL, Enter arrives as 13 and not as 10; without IXON, Ctrl+S and Ctrl+Q arrive
        // as bytes and do not hold the output.
        raw_settings.c_iflag &= static_cast<tcflag_t>(
            ~(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON));
        raw_settings.c_lflag &= static_cast<tcflag_t>(~(ECHO | ECHONL | ICANON | ISIG | IEXTEN));
        raw_settings.c_cc[VMIN] = 1;
        raw_settings.c_cc[VTIME] = 0;
        raw_descriptor = descriptor_;
        // Registered before the mode changes, so that there is no moment in raw mode without an
        // undo; end_reply() undoes first and removes after for the same reason.
        change_ = add_terminal_change({undo_raw_mode, redo_raw_mode});
        redo_raw_mode();
        decoder_.feed(read_pending_keys(descriptor_));
    }

    void end_reply() override {
        if (change_ < 0) return;
        undo_raw_mode();
        remove_terminal_change(change_);
        change_ = -1;
    }

    std::optional<TerminalKey> next_key() override {
        for (;;) {
            if (std::optional<TerminalKey> key = decoder_.take_key()) return key;
            const bool more_may_follow = decoder_.waiting_for_more();
            if (!more_may_follow) flush_console();
            pollfd waiting{descriptor_, POLLIN, 0};
            // An Esc byte may be the key itself or the start of a longer sequence, so the wait for
            // the rest is limited; with nothing held it has no limit.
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
                // The loop hands out a key made from the held bytes; a later call reports the end.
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
