#pragma once

#include <optional>
#include <string_view>

#include "common/key.h"
#include "common/key_decoder.h"

// The key decoder's byte source: the bytes of a terminal, read as they
// arrive and decoded into keys. A byte that may start a longer sequence is
// held until the rest comes or the escape timeout has passed since the last
// byte (an Esc on its own, or Alt+key). The owner polls the descriptor
// itself, so that it can wait for other events at the same time.
class TerminalKeyReader {
  public:
    void set_descriptor(int descriptor) { descriptor_ = descriptor; }

    // Bytes that arrived another way (keys typed while a question waited
    // for its answer); they count as having arrived now.
    void feed(std::string_view bytes);

    // The next decoded key, once it is complete.
    std::optional<Key> take_key();
    // Bytes are held that a further byte may complete.
    bool waiting_for_more() const { return decoder_.waiting_for_more(); }
    // How long a poll may wait for bytes when its owner would wait
    // `wait_ms` (negative: without end): no longer than the escape timeout
    // of held bytes allows.
    int wait_limit_ms(long long wait_ms) const;

    enum class Arrival { nothing, bytes, end };
    // One read of what the descriptor has, after a poll found it readable:
    // bytes, nothing after all, or the end (the terminal hung up).
    Arrival read_arrived();
    // The terminal has gone: what is held becomes keys as it stands.
    void end_of_bytes() { decoder_.time_out(); }

    // Forgets held bytes and decoded keys.
    void clear() { decoder_.clear(); }

  private:
    int descriptor_ = -1;
    KeyDecoder decoder_;
    long long last_byte_ms_ = 0;
};
