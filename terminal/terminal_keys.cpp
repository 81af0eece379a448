/*
 * Supplies the keys of a reply and switches the terminal's mode around it. begin_reply sets the
 * reply mode and queues what was typed earlier, next_key gives decoded keys before it waits for
 * more, and end_reply sets the mode between replies. reader_ is not cleared in between, so keys
 * left over from one reply go to the next.
 */
#include "terminal/terminal_keys.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>

#include "common/console.h"
#include "terminal/pending_keys.h"
#include "terminal/raw_mode.h"
#include "terminal/terminal_key_reader.h"
#include "terminal/typed_keys.h"

namespace {

class TerminalKeySource final : public KeySource {
  public:
    explicit TerminalKeySource(int descriptor) : descriptor_(descriptor) {
        reader_.set_descriptor(descriptor);
    }

    void begin_reply() override {
        if (!typed_ahead_taken_) {
            reader_.feed(take_typed_ahead());
            typed_ahead_taken_ = true;
        }
        // The settings found before the first reply are the ones every end
        // gives back.
        if (mode_.taken()) {
            mode_.set(TerminalMode::reply_keys);
        } else if (!mode_.take(descriptor_, TerminalMode::reply_keys)) {
            // The reply goes on without raw mode: next_key still reads the descriptor, and keys
            // come as the terminal's present mode delivers them.
            return;
        }
        // Fed after the keys typed ahead, which keeps the order of typing.
        reader_.feed(read_pending_keys(descriptor_));
    }

    void end_reply() override { mode_.set(TerminalMode::between_replies); }

    std::optional<Key> next_key() override {
        for (;;) {
            if (std::optional<Key> key = reader_.take_key()) return key;
            const bool more_may_follow = reader_.waiting_for_more();
            // Pending output has to be visible before a wait without end. While a sequence is
            // incomplete the poll lasts no longer than the escape timeout, so the flush can be
            // left to a later pass.
            if (!more_may_follow) flush_console();
            pollfd waiting{descriptor_, POLLIN, 0};
            int ready = poll(&waiting, 1, reader_.wait_limit_ms(-1));
            if (ready < 0) {
                if (errno == EINTR) continue;
                return std::nullopt;
            }
            // The wait has no limit of its own, so 0 means that the escape timeout ran out;
            // take_key then releases the held bytes.
            if (ready == 0) continue;
            if (reader_.read_arrived() != TerminalKeyReader::Arrival::end) continue;
            // The terminal has gone; what was held is all there is.
            reader_.end_of_bytes();
            // If several keys were held, the next call finds the others before it polls.
            return reader_.take_key();
        }
    }

  private:
    int descriptor_;
    TerminalKeyReader reader_;
    bool typed_ahead_taken_ = false;
    RawMode mode_;
};

}  // namespace

std::unique_ptr<KeySource> make_terminal_key_source(int descriptor) {
    return std::make_unique<TerminalKeySource>(descriptor);
}
