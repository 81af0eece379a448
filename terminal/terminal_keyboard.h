#pragma once

#include <chrono>
#include <optional>

#include "common/key.h"
#include "terminal/raw_mode.h"
#include "terminal/terminal_key_reader.h"

// The keys typed at the terminal that standard input is, for a backend that
// shows its picture elsewhere (the headless screen while standard output
// goes to a file). While it is in use the terminal is in raw mode without
// echo; Ctrl+C and Ctrl+Z still signal. Every end, signal and stop gives
// the terminal's mode back.
class TerminalKeyboard {
  public:
    TerminalKeyboard() = default;
    ~TerminalKeyboard() { stop(); }
    TerminalKeyboard(const TerminalKeyboard&) = delete;
    TerminalKeyboard& operator=(const TerminalKeyboard&) = delete;

    // False, and nothing changed, when standard input is no terminal.
    bool start();
    // The next key, waiting up to `wait` for one; input_ended_key() when
    // the terminal hung up.
    Key poll_key(std::chrono::milliseconds wait);
    // The key that poll_key gives next, without taking it and without
    // waiting; none when no whole key has come.
    Key peek_key();
    // From here on Ctrl+C, Ctrl+\ and Ctrl+Z are keys (the failure report's
    // key wait).
    void take_signal_keys_as_keys();
    void stop();

  private:
    bool started_ = false;
    RawMode mode_;
    TerminalKeyReader reader_;
    // What peek_key took from the terminal: the next poll gives it.
    std::optional<Key> peeked_;
};
