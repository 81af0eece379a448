/*
 * Turns a key into a signed header step in bytes by looking it up in one table. The Key form
 * passes plain characters on to the char form.
 */
#include "zorvanik/header_keys.h"

namespace {

enum class Unit { bytes, rows };

struct HeaderKey {
    char key;
    Working count;
    Unit unit;
};

constexpr HeaderKey header_keys[] = {
    {'a', -20, Unit::bytes}, {'d', 20, Unit::bytes}, {'w', -10, Unit::rows},
    {'s', 10, Unit::rows},   {'x', 200, Unit::rows}, {'A', -1, Unit::bytes},
    {'D', 1, Unit::bytes},   {'W', -1, Unit::rows},  {'S', 1, Unit::rows},
};

}  // namespace

std::optional<Working> header_step(char key, float width) {
    for (const HeaderKey& row : header_keys) {
        if (row.key != key) continue;
        // At width 320, 'w' gives -10 * 320 = -3200, while 'a' gives -20 at any width.
        return row.unit == Unit::bytes ? row.count : row.count * width;
    }
    return std::nullopt;
}

std::optional<Working> header_step(const Key& key, float width) {
    const std::optional<std::uint8_t> code = key_character(key);
    if (!code || key.name != KeyName::character) return std::nullopt;
    return header_step(static_cast<char>(*code), width);
}
