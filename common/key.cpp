/*
 * Works out what a key press means to a program that reads PC keys: a character code, an extended
 * scan code, or nothing. key_character and key_scan_code each answer for one kind, and
 * key_gives_code tells whether either has an answer. Where several modifiers are held, the scan
 * codes let Alt win over Ctrl and Ctrl over Shift. The arithmetic and the name table depend on the
 * order of the KeyName enumerators, so a change there must be matched here.
 */
#include "common/key.h"

#include <array>
#include <string_view>

namespace {

const Key unknown_key = named_key(KeyName::unknown);

// Alt with a letter or digit on the PC keyboard.
int alt_character_scan_code(std::uint8_t byte) {
    static constexpr std::string_view rows[] = {"qwertyuiop", "asdfghjkl", "zxcvbnm"};
    static constexpr int row_starts[] = {16, 30, 44};
    // The rows hold small letters, so capitals are folded first; both "s" and "S" are at index 1
    // of the second row and give 30 + 1 = 31.
    std::uint8_t lower =
        byte >= 'A' && byte <= 'Z' ? static_cast<std::uint8_t>(byte - 'A' + 'a') : byte;
    for (int row = 0; row < 3; ++row) {
        std::size_t at = rows[row].find(static_cast<char>(lower));
        if (at != std::string_view::npos) return row_starts[row] + static_cast<int>(at);
    }
    // The digit row starts at "1", which is why "0" comes after "9" with a code of its own: "5"
    // gives 124 and "0" gives 129.
    if (byte >= '1' && byte <= '9') return 120 + (byte - '1');
    if (byte == '0') return 129;
    if (byte == '-') return 130;
    if (byte == '=') return 131;
    return 0;
}

struct ScanCodes {
    KeyName name;
    int plain;
    int ctrl;
    int alt;
};

// Shift with a cursor or editing key gives the plain code, as the PC's
// grey keys do.
constexpr std::array<ScanCodes, 10> editing_scan_codes{{
    {KeyName::insert, 82, 146, 162},
    {KeyName::del, 83, 147, 163},
    {KeyName::home, 71, 119, 151},
    {KeyName::end, 79, 117, 159},
    {KeyName::page_up, 73, 132, 153},
    {KeyName::page_down, 81, 118, 161},
    {KeyName::up, 72, 141, 152},
    {KeyName::down, 80, 145, 160},
    {KeyName::left, 75, 115, 155},
    {KeyName::right, 77, 116, 157},
}};

}  // namespace

Key function_key(int number, KeyModifiers modifiers) {
    if (number < 1 || number > 12) return unknown_key;
    // Needs f1 to f12 to be consecutive enumerators, as function_key_number does in the other
    // direction.
    return named_key(static_cast<KeyName>(static_cast<int>(KeyName::f1) + number - 1), modifiers);
}

int function_key_number(const Key& key) {
    int offset = static_cast<int>(key.name) - static_cast<int>(KeyName::f1);
    return offset >= 0 && offset < 12 ? offset + 1 : 0;
}

// Returns 0 when the key has no scan code. That is no error, as a plain letter is described by
// key_character instead.
int key_scan_code(const Key& key) {
    const bool alt = has_modifier(key.modifiers, KeyModifiers::alt);
    const bool ctrl = has_modifier(key.modifiers, KeyModifiers::ctrl);
    const bool shift = has_modifier(key.modifiers, KeyModifiers::shift);
    if (int number = function_key_number(key); number > 0) {
        // F1-F10 run in blocks of ten from 59 (plain), 84 (Shift), 94
        // (Ctrl), 104 (Alt); F11 and F12 came later, in pairs from 133.
        if (number <= 10) return (alt ? 104 : ctrl ? 94 : shift ? 84 : 59) + number - 1;
        // Shift+F12 gives 135 + 12 - 11 = 136.
        return (alt ? 139 : ctrl ? 137 : shift ? 135 : 133) + number - 11;
    }
    for (const ScanCodes& codes : editing_scan_codes) {
        if (codes.name == key.name) return alt ? codes.alt : ctrl ? codes.ctrl : codes.plain;
    }
    switch (key.name) {
        case KeyName::character:
            return alt ? alt_character_scan_code(key.byte) : 0;
        case KeyName::tab:
            // Plain Tab gives 0 here because it is character 9; with Shift it has no character and
            // is known by code 15 alone.
            return alt ? 165 : ctrl ? 148 : shift ? 15 : 0;
        case KeyName::escape:
            return alt ? 1 : 0;
        case KeyName::backspace:
            return alt ? 14 : 0;
        case KeyName::enter:
            return alt ? 28 : 0;
        default:
            return 0;
    }
}

// The modifiers are compared as a whole, so Ctrl+Shift+Enter matches neither case and gives no
// character, though Ctrl+Enter gives 10 and Shift+Enter 13.
std::optional<std::uint8_t> key_character(const Key& key) {
    const bool plain = key.modifiers == KeyModifiers::none || key.modifiers == KeyModifiers::shift;
    const bool ctrl_only = key.modifiers == KeyModifiers::ctrl;
    switch (key.name) {
        case KeyName::character:
            if (plain) return key.byte;
            return std::nullopt;
        case KeyName::enter:
            if (plain) return 13;
            if (ctrl_only) return 10;
            return std::nullopt;
        case KeyName::backspace:
            if (plain) return 8;
            if (ctrl_only) return 127;
            return std::nullopt;
        case KeyName::tab:
            if (key.modifiers == KeyModifiers::none) return 9;
            return std::nullopt;
        case KeyName::escape:
            if (plain) return 27;
            return std::nullopt;
        default:
            return std::nullopt;
    }
}

// False for combinations that neither function covers, such as Ctrl+Esc or Alt with a semicolon.
bool key_gives_code(const Key& key) {
    return key_character(key).has_value() || key_scan_code(key) > 0;
}

std::string describe_key(const Key& key) {
    static constexpr std::string_view names[] = {
        "",    "Enter", "Backspace", "Tab",     "Esc",  "Ins",        "Del",   "Home",
        "End", "PgUp",  "PgDn",      "Up",      "Down", "Left",       "Right", "F1",
        "F2",  "F3",    "F4",        "F5",      "F6",   "F7",         "F8",    "F9",
        "F10", "F11",   "F12",       "Unknown", "None", "Input ended"};
    std::string text;
    if (has_modifier(key.modifiers, KeyModifiers::ctrl)) text += "Ctrl+";
    if (has_modifier(key.modifiers, KeyModifiers::alt)) text += "Alt+";
    if (has_modifier(key.modifiers, KeyModifiers::shift)) text += "Shift+";
    if (key.name == KeyName::character) {
        // Only printable ASCII is quoted; byte 200 becomes "code 200", so the text itself stays
        // plain ASCII.
        if (key.byte >= 32 && key.byte < 127) {
            text += '\'';
            text += static_cast<char>(key.byte);
            text += '\'';
        } else {
            text += "code " + std::to_string(key.byte);
        }
    } else {
        // The enumerator's value is the index, so the names must stand in KeyName's order. The
        // empty first entry is a placeholder.
        text += names[static_cast<int>(key.name)];
    }
    return text;
}
