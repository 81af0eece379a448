#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>

#include "common/key.h"

// Keys decoded from the bytes that a terminal sends (xterm and its
// relatives, tmux and screen, rxvt, the Linux console). The
// decoder only turns bytes into keys; reading them is the backends' job.

// The key of one byte on its own, as a terminal sends a plain key: 13 is
// Enter, 9 Tab, 8 and 127 Backspace, 27 Esc; every other code types itself.
Key key_of_terminal_byte(std::uint8_t byte);

// How the terminal sends characters beyond ASCII: as UTF-8, turned back
// into the PC character set here (a character with no PC code is unknown),
// or as single bytes taken as PC codes.
enum class InputEncoding { utf8, single_bytes };

// How long to wait for the rest of a sequence after a byte that may start
// one (a lone ESC is the Esc key only when nothing follows this soon).
inline constexpr int escape_timeout_ms = 40;

// Incremental decoder: feed the bytes as they arrive and take the keys.
// A byte that may start a longer sequence (ESC, ESC [, a UTF-8 lead byte)
// is held back; the reader waits `escape_timeout_ms` for more and, if
// nothing comes, calls time_out() so that the held bytes become keys.
class KeyDecoder {
  public:
    explicit KeyDecoder(InputEncoding encoding = InputEncoding::utf8);

    void feed(std::string_view bytes);
    void feed_byte(std::uint8_t byte);
    // The next decoded key, oldest first.
    std::optional<Key> take_key();
    bool has_key() const { return !keys_.empty(); }
    // Bytes are held that a further byte may complete.
    bool waiting_for_more() const { return !held_.empty(); }
    // No byte followed within the timeout: what is held is decoded as it
    // stands (ESC alone is Esc, ESC x is Alt+x, a cut sequence is unknown).
    void time_out();
    // Forgets held bytes and decoded keys.
    void clear();

  private:
    void decode_held(bool complete);

    InputEncoding encoding_;
    std::string held_;
    std::deque<Key> keys_;
};
