#pragma once

#include <cstdint>
#include <optional>
#include <string>

// One key as the tools see it, whatever the platform sends: the terminal's
// bytes, a window's key events or redirected input all become a Key, and
// the key loop and the reply editor look at it by its PC codes.

enum class KeyName : std::uint8_t {
    character,  // a key that types `Key::byte`, a code of the PC character set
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
    // What a key poll gives besides keys:
    none,         // no key was waiting
    input_ended,  // no more keys can come (the window closed, the input ended)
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

struct Key {
    KeyName name = KeyName::none;
    KeyModifiers modifiers = KeyModifiers::none;
    std::uint8_t byte = 0;  // for KeyName::character only

    bool is_none() const { return name == KeyName::none; }
    bool is_input_ended() const { return name == KeyName::input_ended; }

    friend bool operator==(const Key&, const Key&) = default;
};

constexpr Key character_key(std::uint8_t code, KeyModifiers modifiers = KeyModifiers::none) {
    return {KeyName::character, modifiers, code};
}
constexpr Key named_key(KeyName name, KeyModifiers modifiers = KeyModifiers::none) {
    return {name, modifiers, 0};
}
constexpr Key input_ended_key() { return named_key(KeyName::input_ended); }
// F1 to F12 by number.
Key function_key(int number, KeyModifiers modifiers = KeyModifiers::none);
// 1 to 12 for a function key, 0 for any other key.
int function_key_number(const Key& key);

// The PC scan code of a key that gives no character (Up 72, F1 59, Alt+A
// 30, Ctrl+Left 115, Shift+Tab 15, ...); 0 for a key that gives a
// character or has no code.
int key_scan_code(const Key& key);
// The character code a key gives (a plain character its byte, Enter 13,
// Backspace 8, Tab 9, Esc 27); nullopt for a key that gives none.
std::optional<std::uint8_t> key_character(const Key& key);

// Whether the key gives a character or a scan code: the keys that reach
// the key loop. A lone modifier or an unknown sequence gives neither.
bool key_gives_code(const Key& key);

// A readable name for test messages: "Ctrl+Left", "F5", "'a'", "Alt+'x'".
std::string describe_key(const Key& key);
