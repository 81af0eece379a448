#pragma once

// A terminal's input mode changed for as long as an owner needs it: taken
// from the settings found when it starts, given back when it ends, and
// registered with the terminal guard, so that every end and signal gives
// it back as well and a continue after a stop takes it again.

// The modes the tools use, each derived from the settings found.
enum class TerminalMode {
    // The key wait of the console: no echo, no line editing, Enter stays
    // CR; Ctrl+C and Ctrl+Z still signal. Reads wait for a byte.
    key_wait,
    // The same with Ctrl+C, Ctrl+\ and Ctrl+Z as keys (after a report).
    key_wait_signal_keys_as_keys,
    // Editing a reply: every key arrives as its bytes, Ctrl+C, Ctrl+\ and
    // Ctrl+Z included.
    reply_keys,
    // Between replies: the terminal's own mode, but a Ctrl+\ typed ahead
    // is the next reply's key, not a quit signal.
    between_replies,
    // The keys of a picture: no echo, no line editing; Ctrl+C and Ctrl+Z
    // still signal. Reads do not wait.
    picture_keys,
    // The same with Ctrl+C, Ctrl+\ and Ctrl+Z as keys (after a report).
    picture_keys_signal_keys_as_keys,
    // Only the echo off: the terminal idles while another window takes
    // the keys.
    quiet,
};

// What the end of the mode does with bytes typed meanwhile and not read.
enum class TypedAtEnd { keep, discard };

class RawMode {
  public:
    RawMode() = default;
    ~RawMode() { give_back(); }
    RawMode(const RawMode&) = delete;
    RawMode& operator=(const RawMode&) = delete;

    // Puts the terminal on `descriptor` into `mode`. False, and nothing
    // changed, when it is no terminal or its settings cannot be read.
    bool take(int descriptor, TerminalMode mode, TypedAtEnd typed = TypedAtEnd::keep);
    // Another mode, derived from the same settings found at take.
    void set(TerminalMode mode);
    // The settings found at take come back; nothing when not taken, or
    // when an end of the program has given them back already.
    void give_back();
    bool taken() const { return slot_ >= 0; }

  private:
    int slot_ = -1;
};
