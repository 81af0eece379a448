/*
 * Turns a keyboard-model key into its character if it has one, else its positive scan code, else
 * none.
 */
#include "display/display_key.h"

#include "common/key_decoder.h"

DisplayKey display_key_of(const Key& key) {
    if (std::optional<std::uint8_t> code = key_character(key)) return DisplayKey::character(*code);
    if (int code = key_scan_code(key); code > 0) return DisplayKey::scan(static_cast<std::uint8_t>(code));
    return {};
}
