#pragma once

#include <string>

#include "common/key.h"

// A key as bytes, for tests that compare keys so: empty for no key, one
// character for a key that gives one, else the character 0 followed by the
// key's scan code.
inline std::string key_text(const Key& key) {
    if (std::optional<std::uint8_t> code = key_character(key))
        return std::string(1, static_cast<char>(*code));
    if (int code = key_scan_code(key); code > 0) return std::string{'\0', static_cast<char>(code)};
    return {};
}
