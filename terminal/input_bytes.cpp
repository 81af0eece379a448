/*
 * Turns the bytes of a descriptor into keys, one read per byte. The source remembers whether the
 * last byte was a carriage return, so that CR LF yields a single Enter.
 */
#include "terminal/input_bytes.h"

#include <unistd.h>

#include <cerrno>

#include "common/console.h"

namespace {

Key key_of_input_code(std::uint8_t code) {
    switch (code) {
        case 13:
        case 10:
            return named_key(KeyName::enter);
        case 8:
            return named_key(KeyName::backspace);
        case 9:
            return named_key(KeyName::tab);
        case 27:
            return named_key(KeyName::escape);
        default:
            return character_key(code);
    }
}

class InputBytesKeySource final : public KeySource {
  public:
    explicit InputBytesKeySource(int descriptor) : descriptor_(descriptor) {}

    std::optional<Key> next_key() override {
        for (;;) {
            std::uint8_t code = 0;
            ssize_t count = read(descriptor_, &code, 1);
            // A signal during the wait is not the end of the input, so the read is repeated.
            if (count < 0 && errno == EINTR) continue;
            if (count <= 0) return std::nullopt;
            const bool follows_carriage_return = after_carriage_return_;
            // Updated before the skip below, so only one line feed is swallowed: CR LF LF gives
            // two Enters, the second from the last line feed.
            after_carriage_return_ = code == 13;
            if (code == 10 && follows_carriage_return) continue;
            return key_of_input_code(code);
        }
    }

    void begin_reply() override {
        // A pipe may be fed by a person: the prompt must be out before the wait.
        flush_console();
    }

  private:
    int descriptor_;
    bool after_carriage_return_ = false;
};

}  // namespace

std::unique_ptr<KeySource> make_input_bytes_key_source(int descriptor) {
    return std::make_unique<InputBytesKeySource>(descriptor);
}
