/*
 * Turns terminal bytes into a queue of keys. Feeding appends to a held buffer and runs a loop that
 * parses one key and its length at a time from the unread bytes, until they are used up or the
 * parser asks for more. The parser keeps nothing between rounds: an unfinished sequence stays in
 * the buffer and is parsed again from its first byte when more arrives. Escape sequences are split
 * into numbers and a final byte, which tables and switches map to a key. A timeout runs the same
 * loop with the held bytes declared complete, which empties the buffer.
 */
#include "common/key_decoder.h"

#include <array>
#include <vector>

#include "common/cp437.h"

namespace {

constexpr std::uint8_t escape_byte = 27;
// A sequence that has gone on this long without its final byte is garbage.
constexpr std::size_t longest_sequence = 32;

// The complement is computed as an int with its high bits set; the AND with `set` clears them
// again, so the cast back loses nothing.
constexpr KeyModifiers without(KeyModifiers set, KeyModifiers one) {
    return static_cast<KeyModifiers>(static_cast<std::uint8_t>(set) &
                                     ~static_cast<std::uint8_t>(one));
}

// Adds to the modifiers the key already has, so a table entry that carries shift keeps it when
// ctrl comes from the sequence.
Key with_modifiers(Key key, KeyModifiers added) {
    key.modifiers = key.modifiers | added;
    return key;
}

const Key unknown_key = named_key(KeyName::unknown);

// The xterm modifier parameter: 1 + (shift 1, alt 2, ctrl 4, meta 8).
KeyModifiers modifiers_of_parameter(int parameter) {
    // A missing number arrives as -1 and must stop here: -1 - 1 is -2, whose bits would read as
    // alt and ctrl.
    if (parameter < 2) return KeyModifiers::none;
    // Parameter 6 gives bits 5, which is shift and ctrl; parameter 9 gives 8, meta, which counts
    // as alt.
    int bits = parameter - 1;
    KeyModifiers set = KeyModifiers::none;
    if ((bits & 1) != 0) set = set | KeyModifiers::shift;
    if ((bits & (2 | 8)) != 0) set = set | KeyModifiers::alt;
    if ((bits & 4) != 0) set = set | KeyModifiers::ctrl;
    return set;
}

// `number` is the first parameter in one table and the code of the final letter in the other, so
// one search serves both.
struct NumberedKey {
    int number;
    Key key;
};

// The keys of ESC [ n ~ (and of rxvt's endings ^ $ @) by n.
const NumberedKey tilde_keys[] = {
    {1, named_key(KeyName::home)},
    {2, named_key(KeyName::insert)},
    {3, named_key(KeyName::del)},
    {4, named_key(KeyName::end)},
    {5, named_key(KeyName::page_up)},
    {6, named_key(KeyName::page_down)},
    {7, named_key(KeyName::home)},
    {8, named_key(KeyName::end)},
    {11, function_key(1)},
    {12, function_key(2)},
    {13, function_key(3)},
    {14, function_key(4)},
    {15, function_key(5)},
    {17, function_key(6)},
    {18, function_key(7)},
    {19, function_key(8)},
    {20, function_key(9)},
    {21, function_key(10)},
    {23, function_key(11)},
    {24, function_key(12)},
    // rxvt sends Shift+F3 to Shift+F10 as the function keys 13 to 20.
    {25, function_key(3, KeyModifiers::shift)},
    {26, function_key(4, KeyModifiers::shift)},
    {28, function_key(5, KeyModifiers::shift)},
    {29, function_key(6, KeyModifiers::shift)},
    {31, function_key(7, KeyModifiers::shift)},
    {32, function_key(8, KeyModifiers::shift)},
    {33, function_key(9, KeyModifiers::shift)},
    {34, function_key(10, KeyModifiers::shift)},
};

// The keys that share a final letter in the CSI and SS3 forms.
const NumberedKey final_letter_keys[] = {
    {'A', named_key(KeyName::up)},    {'B', named_key(KeyName::down)},
    {'C', named_key(KeyName::right)}, {'D', named_key(KeyName::left)},
    {'H', named_key(KeyName::home)},  {'F', named_key(KeyName::end)},
    {'P', function_key(1)},           {'Q', function_key(2)},
    {'R', function_key(3)},           {'S', function_key(4)},
};

// Taking the array by reference lets the compiler deduce its size. The first match wins, and the
// -1 of a missing number matches no entry.
template <std::size_t count>
std::optional<Key> find_key(const NumberedKey (&table)[count], int number) {
    for (const NumberedKey& entry : table) {
        if (entry.number == number) return entry.key;
    }
    return std::nullopt;
}

std::optional<Key> key_of_tilde_number(int number) { return find_key(tilde_keys, number); }
std::optional<Key> key_of_final_letter(char final) { return find_key(final_letter_keys, final); }

// A character code as a key with modifiers, for the forms that report
// keys by their code (ESC [ code ; mod u and xterm's ESC [ 27 ; mod ; code ~).
Key key_of_reported_code(int code, KeyModifiers modifiers) {
    // Also catches the -1 of an empty parameter; a larger code would be cut to a different byte by
    // the cast.
    if (code < 0 || code > 255) return unknown_key;
    auto byte = static_cast<std::uint8_t>(code);
    if (has_modifier(modifiers, KeyModifiers::ctrl) &&
        ((byte >= 'a' && byte <= 'z') || (byte >= '@' && byte <= '_'))) {
        // Ctrl is folded into the code and then removed, since the control code already says it:
        // 'c' is 99, and 99 & 0x1F is 3, the byte a plain Ctrl+C sends. Shift and alt stay.
        return with_modifiers(character_key(static_cast<std::uint8_t>(byte & 0x1F)),
                              without(modifiers, KeyModifiers::ctrl));
    }
    // Applies to shift alone; the letter then carries the shift itself, so the key equals a typed
    // capital.
    if (modifiers == KeyModifiers::shift && byte >= 'a' && byte <= 'z') {
        return character_key(static_cast<std::uint8_t>(byte - 'a' + 'A'));
    }
    // Codes such as 13 or 9 become named keys here and keep their shift: code 13 with parameter 2
    // is Shift+Enter. A character drops it, because its byte alone tells what was typed.
    Key key = key_of_terminal_byte(byte);
    if (key.name == KeyName::character) modifiers = without(modifiers, KeyModifiers::shift);
    return with_modifiers(key, modifiers);
}

enum class Outcome { key, needs_more };

// `key` and `length` count only when the outcome is `key`. The length runs from the first byte
// given to the parser and must then be at least 1, or the decoding loop would never advance.
struct Decoded {
    Outcome outcome = Outcome::needs_more;
    Key key{};
    std::size_t length = 0;
};

Decoded decoded(Key key, std::size_t length) { return {Outcome::key, key, length}; }
Decoded needs_more() { return {}; }

// `complete` says that no further byte will come: whatever is held must
// become keys now.
class SequenceParser {
  public:
    // Needs at least one byte, since parse() reads the first without a check.
    SequenceParser(std::string_view bytes, bool complete, InputEncoding encoding)
        : bytes_(bytes), complete_(complete), encoding_(encoding) {}

    Decoded parse() {
        if (byte(0) != escape_byte) return parse_plain(0);
        // A lone ESC may be the Esc key or the start of a sequence; only the end of waiting
        // decides for Esc.
        if (bytes_.size() < 2)
            return complete_ ? decoded(named_key(KeyName::escape), 1) : needs_more();
        std::uint8_t second = byte(1);
        if (second == '[' || second == 'O') return parse_escape_sequence(0, KeyModifiers::none);
        if (second == escape_byte) {
            // ESC ESC [ ... is Alt with a sequence key; any other ESC ESC is
            // two presses of Esc.
            if (bytes_.size() < 3)
                return complete_ ? decoded(named_key(KeyName::escape), 1) : needs_more();
            if (byte(2) == '[' || byte(2) == 'O') {
                // ESC ESC [ and nothing more: Esc, then Alt+[.
                if (bytes_.size() == 3 && complete_) return decoded(named_key(KeyName::escape), 1);
                // Starting at 1 makes the second ESC the sequence's own, while the first turns
                // into alt: ESC ESC [ D is Alt+Left.
                return parse_escape_sequence(1, KeyModifiers::alt);
            }
            // Takes only the first ESC; the second is parsed anew in the next round, so ESC ESC x
            // gives Esc and then Alt+x.
            return decoded(named_key(KeyName::escape), 1);
        }
        // Alt with a key: ESC and the key's own bytes.
        Decoded inner = parse_plain(1);
        // When a UTF-8 character after ESC is still partial, the ESC stays held with it, so alt is
        // not lost.
        if (inner.outcome == Outcome::needs_more) return inner;
        inner.key = with_modifiers(inner.key, KeyModifiers::alt);
        return inner;
    }

  private:
    // The cast matters where char is signed: a byte such as 0xC3 would otherwise be negative and
    // fail the range comparisons. Callers check the bounds first.
    std::uint8_t byte(std::size_t at) const { return static_cast<std::uint8_t>(bytes_[at]); }

    Decoded parse_plain(std::size_t start) {
        std::uint8_t lead = byte(start);
        if (lead < 0x80 || encoding_ == InputEncoding::single_bytes) {
            return decoded(key_of_terminal_byte(lead), start + 1);
        }
        // The lead byte tells the length. 0x80 to 0xBF are continuation bytes, and 0xC0 and 0xC1
        // could only start overlong forms, so these get 0; 0xF8 and above fall into the three-byte
        // arm and are refused by the next test.
        std::size_t length = lead >= 0xF0 && lead < 0xF8 ? 4
                             : lead >= 0xE0              ? 3
                             : lead >= 0xC2              ? 2
                                                         : 0;
        // Skips just this byte, so decoding picks up again at the one after it.
        if (length == 0 || lead >= 0xF8) return decoded(unknown_key, start + 1);
        for (std::size_t i = 1; i < length; ++i) {
            if (start + i >= bytes_.size()) {
                return complete_ ? decoded(unknown_key, bytes_.size()) : needs_more();
            }
            // Ends before the byte that does not fit, so that byte is not swallowed: C3 41 gives
            // an unknown key and then 'A'.
            if ((byte(start + i) & 0xC0) != 0x80) return decoded(unknown_key, start + i);
        }
        // A well-formed character without a PC code is still consumed whole and gives one unknown
        // key, not one for each byte.
        std::optional<std::uint8_t> code = cp437_code_of(bytes_.substr(start, length));
        return decoded(code ? character_key(*code) : unknown_key, start + length);
    }

    // ESC [ ... or ESC O ... from `start` (the ESC).
    Decoded parse_escape_sequence(std::size_t start, KeyModifiers added) {
        const bool control_sequence = byte(start + 1) == '[';
        std::size_t at = start + 2;
        if (at >= bytes_.size()) {
            if (!complete_) return needs_more();
            // Nothing followed: Alt with [ or O.
            return decoded(
                with_modifiers(character_key(byte(start + 1)), KeyModifiers::alt | added), at);
        }
        // Needs its own branch because '[' lies in the range of final bytes: the general loop
        // would end the sequence there and leave the letter to be typed as a character.
        if (control_sequence && byte(at) == '[') {
            // The Linux console's F1 to F5: ESC [ [ A to ESC [ [ E.
            if (at + 1 >= bytes_.size())
                return complete_ ? decoded(unknown_key, bytes_.size()) : needs_more();
            std::uint8_t letter = byte(at + 1);
            // 'C' - 'A' + 1 is 3, so ESC [ [ C is F3.
            Key key = letter >= 'A' && letter <= 'E' ? function_key(letter - 'A' + 1) : unknown_key;
            return decoded(with_modifiers(key, added), at + 2);
        }
        const std::size_t parameters_start = at;
        for (; at < bytes_.size(); ++at) {
            std::uint8_t b = byte(at);
            // Tested before the final byte is looked at, so garbage cannot hold back input for
            // long. The byte at this position is left for the next key.
            if (at - start >= longest_sequence) return decoded(unknown_key, at);
            // rxvt ends its Shift forms with $, which is otherwise an
            // intermediate byte; no key sequence uses it that way.
            bool final = (b >= 0x40 && b <= 0x7E) || b == '$';
            if (final) {
                std::string_view parameters =
                    bytes_.substr(parameters_start, at - parameters_start);
                Key key = control_sequence
                              ? key_of_control_sequence(parameters, static_cast<char>(b))
                              : key_of_single_shift(parameters, static_cast<char>(b));
                // An unknown key stays without modifiers, here even after a leading ESC.
                if (key.name != KeyName::unknown) key = with_modifiers(key, added);
                return decoded(key, at + 1);
            }
            // Parameter and intermediate bytes are 0x20 to 0x3F. An ESC in the middle therefore
            // cuts the sequence: ESC [ 1 ESC [ A gives unknown and then Up.
            if (b < 0x20 || b > 0x3F) {
                // Not part of a sequence: the sequence was cut here, and the
                // byte starts something new.
                return decoded(unknown_key, at);
            }
        }
        return complete_ ? decoded(unknown_key, bytes_.size()) : needs_more();
    }

    // Numbers separated by ';'; an empty one is -1. A sub-parameter after
    // ':' is dropped. nullopt for a private or malformed form.
    static std::optional<std::vector<int>> numbers_of(std::string_view parameters) {
        // Starts with one missing number, so the callers can read n[0] even when there are no
        // parameters.
        std::vector<int> numbers{-1};
        bool in_sub_parameter = false;
        for (char c : parameters) {
            if (c >= '0' && c <= '9') {
                // In "1;5:3" the 3 is passed over, giving 1 and 5; the next ';' ends the skipping.
                if (in_sub_parameter) continue;
                int& number = numbers.back();
                // Moves from missing to a real number, so a written 0 differs from an empty place.
                if (number < 0) number = 0;
                // Stops growing at six digits, at most 99999 * 10 + 9 = 999999, so a long run of
                // digits cannot overflow the int.
                if (number < 100000) number = number * 10 + (c - '0');
            } else if (c == ';') {
                numbers.push_back(-1);
                in_sub_parameter = false;
            } else if (c == ':') {
                in_sub_parameter = true;
            } else {
                return std::nullopt;
            }
        }
        return numbers;
    }

    static Key key_of_control_sequence(std::string_view parameters, char final) {
        std::optional<std::vector<int>> numbers = numbers_of(parameters);
        if (!numbers) return unknown_key;
        const std::vector<int>& n = *numbers;
        const int first = n[0];
        const KeyModifiers modifiers =
            n.size() >= 2 ? modifiers_of_parameter(n[1]) : KeyModifiers::none;
        switch (final) {
            case '~':
            case '^':
            case '$':
            case '@': {
                // In this form the key's code is the third number: ESC [ 27 ; 5 ; 9 ~ is Ctrl+Tab.
                // It must come before the table lookup, where 27 has no entry.
                if (final == '~' && first == 27 && n.size() == 3)
                    return key_of_reported_code(n[2], modifiers);
                std::optional<Key> key = key_of_tilde_number(first);
                if (!key) return unknown_key;
                KeyModifiers ending = final == '^'   ? KeyModifiers::ctrl
                                      : final == '$' ? KeyModifiers::shift
                                      : final == '@' ? KeyModifiers::ctrl | KeyModifiers::shift
                                                     : KeyModifiers::none;
                // Modifiers from the table, the parameter and the ending add up: ESC [ 25 ^ is
                // Shift+F3 from the table with ctrl from the ending.
                return with_modifiers(*key, modifiers | ending);
            }
            case 'Z':
                return named_key(KeyName::tab, KeyModifiers::shift | modifiers);
            case 'u':
                return key_of_reported_code(first, modifiers);
            // rxvt's Shift+arrows.
            case 'a':
                return named_key(KeyName::up, KeyModifiers::shift);
            case 'b':
                return named_key(KeyName::down, KeyModifiers::shift);
            case 'c':
                return named_key(KeyName::right, KeyModifiers::shift);
            case 'd':
                return named_key(KeyName::left, KeyModifiers::shift);
            default: {
                std::optional<Key> key = key_of_final_letter(final);
                // The first number is not looked at for letter endings, so ESC [ D and ESC [ 1 D
                // are both Left, and ESC [ 1 ; 5 D is Ctrl+Left.
                return key ? with_modifiers(*key, modifiers) : unknown_key;
            }
        }
    }

    static Key key_of_single_shift(std::string_view parameters, char final) {
        std::optional<std::vector<int>> numbers = numbers_of(parameters);
        if (!numbers) return unknown_key;
        // Older xterms put the modifier alone: ESC O 5 D; others ESC O 1 ; 5 D.
        const std::vector<int>& n = *numbers;
        // With no parameters n[0] is -1, which gives no modifiers, so plain ESC O D is Left.
        const KeyModifiers modifiers = modifiers_of_parameter(n.size() >= 2 ? n[1] : n[0]);
        switch (final) {
            // rxvt's Ctrl+arrows.
            case 'a':
                return named_key(KeyName::up, KeyModifiers::ctrl);
            case 'b':
                return named_key(KeyName::down, KeyModifiers::ctrl);
            case 'c':
                return named_key(KeyName::right, KeyModifiers::ctrl);
            case 'd':
                return named_key(KeyName::left, KeyModifiers::ctrl);
            // The keypad in application mode.
            case 'M':
                return with_modifiers(named_key(KeyName::enter), modifiers);
            case 'I':
                return with_modifiers(named_key(KeyName::tab), modifiers);
            case 'X':
                return character_key('=');
            case 'j':
                return character_key('*');
            case 'k':
                return character_key('+');
            case 'l':
                return character_key(',');
            case 'm':
                return character_key('-');
            case 'n':
                return character_key('.');
            case 'o':
                return character_key('/');
            default:
                break;
        }
        // 'p' to 'y' stand for the digits in order: 's' is three past 'p' and gives '3'.
        if (final >= 'p' && final <= 'y')
            return character_key(static_cast<std::uint8_t>('0' + final - 'p'));
        std::optional<Key> key = key_of_final_letter(final);
        return key ? with_modifiers(*key, modifiers) : unknown_key;
    }

    // Borrows the decoder's held bytes, which must not change while the parser is in use.
    std::string_view bytes_;
    bool complete_;
    InputEncoding encoding_;
};

}  // namespace

Key key_of_terminal_byte(std::uint8_t byte) {
    switch (byte) {
        case 13:
            return named_key(KeyName::enter);
        case 9:
            return named_key(KeyName::tab);
        case 8:
        case 127:
            return named_key(KeyName::backspace);
        case 27:
            return named_key(KeyName::escape);
        default:
            // Other control codes stay characters without ctrl: Ctrl+A is byte 1, the same key
            // that key_of_reported_code makes of 'a' with ctrl.
            return character_key(byte);
    }
}

KeyDecoder::KeyDecoder(InputEncoding encoding) : encoding_(encoding) {}

// Bytes may be split anywhere between calls, even inside a sequence or a UTF-8 character, since
// the unfinished part stays held.
void KeyDecoder::feed(std::string_view bytes) {
    held_.append(bytes);
    decode_held(false);
}

void KeyDecoder::feed_byte(std::uint8_t byte) {
    held_.push_back(static_cast<char>(byte));
    decode_held(false);
}

std::optional<Key> KeyDecoder::take_key() {
    if (keys_.empty()) return std::nullopt;
    Key key = keys_.front();
    keys_.pop_front();
    return key;
}

// Every path of the parser yields a key when told the bytes are complete, so nothing is held
// afterwards.
void KeyDecoder::time_out() { decode_held(true); }

void KeyDecoder::clear() {
    held_.clear();
    keys_.clear();
}

// Feeding "a" and ESC [ together queues 'a' and keeps the two bytes of the open sequence.
void KeyDecoder::decode_held(bool complete) {
    std::size_t start = 0;
    while (start < held_.size()) {
        SequenceParser parser(std::string_view(held_).substr(start), complete, encoding_);
        Decoded result = parser.parse();
        if (result.outcome == Outcome::needs_more) break;
        keys_.push_back(result.key);
        start += result.length;
    }
    // Erased once, after the loop, because each parser's view points into this string.
    held_.erase(0, start);
}
