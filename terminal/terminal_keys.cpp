#include "terminal/terminal_keys.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>

#include "common/console.h"
#include "terminal/pending_keys.h"
#include "terminal/raw_mode.h"
#include "terminal/typed_keys.h"

namespace {

class TerminalKeySource final : public KeySource {
  public:
    explicit TerminalKeySource(int descriptor) : descriptor_(descriptor) {}

    void begin_reply() override {
        if (!typed_ahead_taken_) {
            decoder_.feed(take_typed_ahead());
            typed_ahead_taken_ = true;
        }
        // The settings found before the first reply are the ones every end
        // gives back.
        if (mode_.taken()) {
            mode_.set(TerminalMode::reply_keys);
        } else if (!mode_.take(descriptor_, TerminalMode::reply_keys)) {
            return;
        }
        decoder_.feed(read_pending_keys(descriptor_));
    }

    void end_reply() override {
        mode_.set(TerminalMode::between_replies);
    }

    std::optional<Key> next_key() override {
        for (;;) {
            if (std::optional<Key> key = decoder_.take_key()) return key;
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
    RawMode mode_;
};

}  // namespace

std::unique_ptr<KeySource> make_terminal_key_source(int descriptor) {
    return std::make_unique<TerminalKeySource>(descriptor);
}
