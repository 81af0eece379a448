#pragma once

#include <cstdint>
#include <string>

// One key as the backends deliver it, whatever the platform: a character,
// or a key without one given by its PC scan code; or the news that no more
// keys will come (the window was closed, redirected input ended).
struct Key {
    enum class Kind : std::uint8_t { none, character, scan_code, input_ended };

    Kind kind = Kind::none;
    std::uint8_t code = 0;

    static constexpr Key character(std::uint8_t code) { return {Kind::character, code}; }
    static constexpr Key scan(std::uint8_t code) { return {Kind::scan_code, code}; }
    static constexpr Key ended() { return {Kind::input_ended, 0}; }

    bool is_none() const { return kind == Kind::none; }

    // The key as poll_key gives it: empty, one character, or the character
    // 0 followed by the scan code.
    std::string text() const {
        switch (kind) {
            case Kind::character:
                return std::string(1, static_cast<char>(code));
            case Kind::scan_code:
                return std::string{'\0', static_cast<char>(code)};
            default:
                return {};
        }
    }

    friend bool operator==(Key, Key) = default;
};

// The PC scan codes of the keys without a character.
namespace scan_code {
inline constexpr std::uint8_t f1 = 59;  // F1 to F10 are 59 to 68
inline constexpr std::uint8_t f10 = 68;
inline constexpr std::uint8_t f11 = 133;
inline constexpr std::uint8_t f12 = 134;
inline constexpr std::uint8_t home = 71;
inline constexpr std::uint8_t up = 72;
inline constexpr std::uint8_t page_up = 73;
inline constexpr std::uint8_t left = 75;
inline constexpr std::uint8_t right = 77;
inline constexpr std::uint8_t end = 79;
inline constexpr std::uint8_t down = 80;
inline constexpr std::uint8_t page_down = 81;
inline constexpr std::uint8_t insert = 82;
inline constexpr std::uint8_t del = 83;
// Alt with a letter gives the letter key's own scan code (Alt+Q 16, Alt+A
// 30, Alt+Z 44); Alt with 1 to 9, 0, - and = gives 120 to 131.
inline constexpr std::uint8_t alt_1 = 120;
}  // namespace scan_code
