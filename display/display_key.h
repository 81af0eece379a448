#pragma once

#include <cstdint>
#include <string>

struct Key;

// One key as the backends deliver it to the key poll, whatever the
// platform: a character, or a key without one given by its PC scan code; or
// the news that no more keys will come (the window was closed, redirected
// input ended).
struct DisplayKey {
    enum class Kind : std::uint8_t { none, character, scan_code, input_ended };

    Kind kind = Kind::none;
    std::uint8_t code = 0;

    static constexpr DisplayKey character(std::uint8_t code) { return {Kind::character, code}; }
    static constexpr DisplayKey scan(std::uint8_t code) { return {Kind::scan_code, code}; }
    static constexpr DisplayKey ended() { return {Kind::input_ended, 0}; }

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

    friend bool operator==(DisplayKey, DisplayKey) = default;
};

// A key of the keyboard model (common/key_decoder.h) as the key poll gives
// it: its character when it has one, else its PC scan code; none for a key
// with neither (a lone modifier, an unknown sequence).
DisplayKey display_key_of(const Key& key);
