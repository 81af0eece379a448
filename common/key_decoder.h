#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>

// Keys as the tools see them, decoded from the bytes that a terminal sends
// (xterm and its relatives, tmux and screen, rxvt, the Linux console). The
// decoder only turns bytes into keys; reading them is the backends' job.

enum class KeyName : std::uint8_t {
    character,  // a key that types `TerminalKey::byte`, a code of the PC character set
    enter,
    backspace,
    tab,
    escape,
    insert,
    del,
    home,
    end,
    page_up,
    page_down,
    up,
    down,
    left,
    right,
    f1,
    f2,
    f3,
    f4,
    f5,
    f6,
    f7,
    f8,
    f9,
    f10,
    f11,
    f12,
    unknown,  // a sequence that names no key we know
};

// Held with the key: Shift+Tab is tab with shift, Ctrl+Left is left with
// ctrl, Alt+X is the character 'x' with alt.
enum class KeyModifiers : std::uint8_t { none = 0, shift = 1, alt = 2, ctrl = 4 };

constexpr KeyModifiers operator|(KeyModifiers a, KeyModifiers b) {
    return static_cast<KeyModifiers>(static_cast<std::uint8_t>(a) | static_cast<std::uint8_t>(b));
}
constexpr bool has_modifier(KeyModifiers set, KeyModifiers one) {
    return (static_cast<std::uint8_t>(set) & static_cast<std::uint8_t>(one)) != 0;
}

struct TerminalKey {
    KeyName name = KeyName::unknown;
    KeyModifiers modifiers = KeyModifiers::none;
    std::uint8_t byte = 0;  // for KeyName::character only

    friend bool operator==(const TerminalKey&, const TerminalKey&) = default;
};

constexpr TerminalKey character_key(std::uint8_t code, KeyModifiers modifiers = KeyModifiers::none) {
    return {KeyName::character, modifiers, code};
}
constexpr TerminalKey named_key(KeyName name, KeyModifiers modifiers = KeyModifiers::none) {
    return {name, modifiers, 0};
}
// F1 to F12 by number.
TerminalKey function_key(int number, KeyModifiers modifiers = KeyModifiers::none);
// 1 to 12 for a function key, 0 for any other key.
int function_key_number(const TerminalKey& key);

// The key of one byte on its own, as a terminal sends a plain key: 13 is
// Enter, 9 Tab, 8 and 127 Backspace, 27 Esc; every other code types itself.
TerminalKey key_of_terminal_byte(std::uint8_t byte);

// The PC scan code of a key that gives no character, as the key poll
// reports it after a 0 (Up 72, F1 59, Alt+A 30, Ctrl+Left 115, Shift+Tab
// 15, ...); 0 for a key that gives a character or has no code.
int key_scan_code(const TerminalKey& key);
// The character code a key gives (a plain character its byte, Enter 13,
// Backspace 8, Tab 9, Esc 27); nullopt for a key that gives none.
std::optional<std::uint8_t> key_character(const TerminalKey& key);

// A readable name for test messages: "Ctrl+Left", "F5", "'a'", "Alt+'x'".
std::string describe_key(const TerminalKey& key);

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
    std::optional<TerminalKey> take_key();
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
    std::deque<TerminalKey> keys_;
};
