/*
 * Feeds terminal byte sequences to a KeyDecoder and compares the keys that come out with the
 * expected ones. Most cases go through decode_all, which feeds, times out and drains a new
 * decoder, and describe, which turns key lists into text so that a mismatch can be read. One test
 * instead drives a single decoder step by step, to see when it holds bytes back and when it lets a
 * key go. The last two check the scan code and the character that a decoded key maps to.
 */
#include "common/key_decoder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

constexpr KeyModifiers shift = KeyModifiers::shift;
constexpr KeyModifiers ctrl = KeyModifiers::ctrl;
constexpr KeyModifiers alt = KeyModifiers::alt;

Key named(KeyName name, KeyModifiers modifiers = KeyModifiers::none) {
    return named_key(name, modifiers);
}
Key fkey(int number, KeyModifiers modifiers = KeyModifiers::none) {
    return function_key(number, modifiers);
}
// The cast keeps a char above 0x7F from arriving as a negative number where char is signed.
Key chr(char c, KeyModifiers modifiers = KeyModifiers::none) {
    return character_key(static_cast<std::uint8_t>(c), modifiers);
}

// Feeds all bytes at once, then lets the timeout pass.
std::vector<Key> decode_all(std::string_view bytes, InputEncoding encoding = InputEncoding::utf8) {
    // A new decoder for each call, so that no held byte of one case can leak into the next.
    KeyDecoder decoder(encoding);
    decoder.feed(bytes);
    // Without the timeout a lone ESC or an unfinished sequence would stay held, and the loop below
    // would find no key for it.
    decoder.time_out();
    std::vector<Key> keys;
    while (std::optional<Key> key = decoder.take_key()) keys.push_back(*key);
    return keys;
}

std::string describe(const std::vector<Key>& keys) {
    std::string text;
    // Keys are joined with single spaces and an empty list gives an empty text. Two keys count as
    // equal in these tests when describe_key gives them the same words.
    for (const Key& key : keys) text += (text.empty() ? "" : " ") + describe_key(key);
    return text;
}

// `bytes` is read up to its terminating zero, so a case in this form cannot contain the byte 0.
struct Case {
    const char* bytes;
    std::vector<Key> keys;
};

// In the modified forms the number after the semicolon is one more than a sum of bits, shift 1,
// alt 2 and ctrl 4. So 2 is shift, 3 is alt and 5 is ctrl: ESC [ 1;5 D is Ctrl+Left. With a
// letter's code in front, ctrl gives the control character: 97;5 is 'a' with ctrl, which is
// character 1.
TEST(KeyDecoder, DecodesEveryTerminalForm) {
    // One literal is split after \x1b because a hex escape takes in every hex digit that follows,
    // so a 5 would become part of it. The unfinished cases differ: ESC [ alone ends as Alt+[, but
    // once a parameter has come, as in ESC [ 1;5, the result is one unknown key. A byte that
    // breaks off a sequence is not lost: after ESC [ 1 the carriage return still gives Enter.
    const Case cases[] = {
        // Plain bytes.
        {"a", {chr('a')}},
        {"\r", {named(KeyName::enter)}},
        {"\t", {named(KeyName::tab)}},
        {"\x7f", {named(KeyName::backspace)}},
        {"\b", {named(KeyName::backspace)}},
        {"\x03", {chr('\x03')}},
        {"\n", {chr('\n')}},
        {"\x1b", {named(KeyName::escape)}},
        // Arrows, CSI and SS3.
        {"\x1b[A", {named(KeyName::up)}},
        {"\x1b[B", {named(KeyName::down)}},
        {"\x1b[C", {named(KeyName::right)}},
        {"\x1b[D", {named(KeyName::left)}},
        {"\x1bOA", {named(KeyName::up)}},
        {"\x1bOD", {named(KeyName::left)}},
        // Home and End in all their forms.
        {"\x1b[H", {named(KeyName::home)}},
        {"\x1b[F", {named(KeyName::end)}},
        {"\x1bOH", {named(KeyName::home)}},
        {"\x1bOF", {named(KeyName::end)}},
        {"\x1b[1~", {named(KeyName::home)}},
        {"\x1b[4~", {named(KeyName::end)}},
        {"\x1b[7~", {named(KeyName::home)}},
        {"\x1b[8~", {named(KeyName::end)}},
        // Editing keys.
        {"\x1b[2~", {named(KeyName::insert)}},
        {"\x1b[3~", {named(KeyName::del)}},
        {"\x1b[5~", {named(KeyName::page_up)}},
        {"\x1b[6~", {named(KeyName::page_down)}},
        // Function keys: xterm, rxvt, the Linux console.
        {"\x1bOP", {fkey(1)}},
        {"\x1bOS", {fkey(4)}},
        {"\x1b[15~", {fkey(5)}},
        {"\x1b[17~", {fkey(6)}},
        {"\x1b[21~", {fkey(10)}},
        {"\x1b[23~", {fkey(11)}},
        {"\x1b[24~", {fkey(12)}},
        {"\x1b[11~", {fkey(1)}},
        {"\x1b[14~", {fkey(4)}},
        {"\x1b[[A", {fkey(1)}},
        {"\x1b[[E", {fkey(5)}},
        // Modified keys.
        {"\x1b[1;5D", {named(KeyName::left, ctrl)}},
        {"\x1b[1;5C", {named(KeyName::right, ctrl)}},
        {"\x1b[1;5H", {named(KeyName::home, ctrl)}},
        {"\x1b[1;5F", {named(KeyName::end, ctrl)}},
        {"\x1b[1;2A", {named(KeyName::up, shift)}},
        {"\x1b[1;3B", {named(KeyName::down, alt)}},
        {"\x1bOd", {named(KeyName::left, ctrl)}},
        {"\x1bOc", {named(KeyName::right, ctrl)}},
        {"\x1bO5D", {named(KeyName::left, ctrl)}},
        {"\x1b[7^", {named(KeyName::home, ctrl)}},
        {"\x1b[8^", {named(KeyName::end, ctrl)}},
        {"\x1b[3;5~", {named(KeyName::del, ctrl)}},
        {"\x1b[1;2P", {fkey(1, shift)}},
        {"\x1b[15;5~", {fkey(5, ctrl)}},
        {"\x1b[24;3~", {fkey(12, alt)}},
        {"\x1b[11^", {fkey(1, ctrl)}},
        {"\x1b[23$", {fkey(11, shift)}},
        {"\x1b[25~", {fkey(3, shift)}},
        {"\x1b[a", {named(KeyName::up, shift)}},
        {"\x1b[Z", {named(KeyName::tab, shift)}},
        {"\x1b[9;5u", {named(KeyName::tab, ctrl)}},
        {"\x1b[97;5u", {chr('\x01')}},
        {"\x1b[27;5;13~", {named(KeyName::enter, ctrl)}},
        // Alt as ESC before the key.
        {"\x1bx", {chr('x', alt)}},
        {"\x1b"
         "5",
         {chr('5', alt)}},
        {"\x1b\r", {named(KeyName::enter, alt)}},
        {"\x1b\x1b[A", {named(KeyName::up, alt)}},
        {"\x1b[", {chr('[', alt)}},
        {"\x1bO", {chr('O', alt)}},
        {"\x1b\x1b", {named(KeyName::escape), named(KeyName::escape)}},
        {"\x1b\x1bx", {named(KeyName::escape), chr('x', alt)}},
        {"\x1b\x1b[", {named(KeyName::escape), chr('[', alt)}},
        // The keypad in application mode.
        {"\x1bOM", {named(KeyName::enter)}},
        {"\x1bOq", {chr('1')}},
        // UTF-8 back to the PC character set.
        {"\xC3\xA9", {character_key(130)}},
        {"\xE2\x96\x91", {character_key(176)}},
        {"\xE2\x82\xAC", {named(KeyName::unknown)}},  // the euro sign has no PC code
        {"\x1b\xC3\xA9", {character_key(130, alt)}},
        // What names no key, and what follows it.
        {"\x1b[99~", {named(KeyName::unknown)}},
        {"\x1b[?1;2c", {named(KeyName::unknown)}},
        {"\x1b[E", {named(KeyName::unknown)}},
        {"\x1b[1;5", {named(KeyName::unknown)}},
        {"\x1b[1\ra", {named(KeyName::unknown), named(KeyName::enter), chr('a')}},
        {"\x1b[12\x1b[A", {named(KeyName::unknown), named(KeyName::up)}},
        {"\xC3(", {named(KeyName::unknown), chr('(')}},
        {"\xA9", {named(KeyName::unknown)}},
        // Several keys in one read.
        {"ab\x1b[Dc\x1bOd\x7f",
         {chr('a'), chr('b'), named(KeyName::left), chr('c'), named(KeyName::left, ctrl),
          named(KeyName::backspace)}},
    };
    // PrintToString shows control bytes in escaped form, so a failing sequence does not act on the
    // terminal that displays it.
    for (const Case& c : cases) {
        EXPECT_EQ(describe(decode_all(c.bytes)), describe(c.keys))
            << "bytes: " << ::testing::PrintToString(c.bytes);
    }
}

TEST(KeyDecoder, SingleBytesEncodingTakesHighBytesAsCodes) {
    // The same two bytes are one key, character 130, in the UTF-8 table above; here each is its
    // own key, 195 and 169.
    EXPECT_EQ(describe(decode_all("\xC3\xA9", InputEncoding::single_bytes)),
              describe({character_key(0xC3), character_key(0xA9)}));
}

TEST(KeyDecoder, HoldsAnEscapeUntilTheTimeoutOrTheRestOfItsSequence) {
    // This one decoder lives through the whole test, so each part must take its key and leave
    // nothing held before the next begins.
    KeyDecoder decoder;
    decoder.feed("\x1b");
    EXPECT_TRUE(decoder.waiting_for_more());
    EXPECT_FALSE(decoder.has_key());
    // Still undecided: these two bytes may be Alt+[ or the start of a longer sequence.
    decoder.feed("[");
    EXPECT_FALSE(decoder.has_key());
    decoder.feed("1;5");
    EXPECT_TRUE(decoder.waiting_for_more());
    // The final letter completes the sequence, so the key is there at once, without a timeout.
    decoder.feed("D");
    EXPECT_FALSE(decoder.waiting_for_more());
    EXPECT_EQ(decoder.take_key(), named(KeyName::left, ctrl));

    // A lone ESC becomes Esc only once the wait is over; the byte after
    // the wait is a key of its own.
    decoder.feed("\x1b");
    EXPECT_FALSE(decoder.has_key());
    // This settles the ESC. Without it the [ fed next would continue a sequence instead of being a
    // plain character.
    decoder.time_out();
    EXPECT_EQ(decoder.take_key(), named(KeyName::escape));
    decoder.feed("[");
    EXPECT_EQ(decoder.take_key(), chr('['));
    EXPECT_FALSE(decoder.waiting_for_more());

    // Byte by byte, a UTF-8 character waits for its last byte.
    decoder.feed_byte(0xE2);
    decoder.feed_byte(0x96);
    EXPECT_FALSE(decoder.has_key());
    // The three bytes together make U+2591, the light shade block, which is 176 in the PC
    // character set.
    decoder.feed_byte(0x91);
    EXPECT_EQ(decoder.take_key(), character_key(176));
}

TEST(KeyDecoder, GivesPcScanCodesForTheKeyPoll) {
    struct ScanCase {
        Key key;
        int code;
    };
    // The codes follow no single formula. F1 to F10 start at 59, with shift at 84, ctrl at 94 and
    // alt at 104, but F11 and F12 lie apart at 133 and 134. Alt with a letter gives the key's
    // place on the keyboard whatever the case, and Alt with a digit runs from 120 for 1 to 129 for
    // 0. Ctrl changes an arrow's code, Left from 75 to 115, while shift leaves Up at 72. The
    // result 0 means that the key has no scan code.
    const ScanCase cases[] = {
        {named(KeyName::up), 72},
        {named(KeyName::down), 80},
        {named(KeyName::left), 75},
        {named(KeyName::right), 77},
        {named(KeyName::home), 71},
        {named(KeyName::end), 79},
        {named(KeyName::page_up), 73},
        {named(KeyName::page_down), 81},
        {named(KeyName::insert), 82},
        {named(KeyName::del), 83},
        {fkey(1), 59},
        {fkey(10), 68},
        {fkey(11), 133},
        {fkey(12), 134},
        {fkey(1, shift), 84},
        {fkey(12, shift), 136},
        {fkey(1, ctrl), 94},
        {fkey(11, ctrl), 137},
        {fkey(1, alt), 104},
        {fkey(12, alt), 140},
        {named(KeyName::left, ctrl), 115},
        {named(KeyName::right, ctrl), 116},
        {named(KeyName::home, ctrl), 119},
        {named(KeyName::end, ctrl), 117},
        {named(KeyName::page_up, ctrl), 132},
        {named(KeyName::up, shift), 72},
        {named(KeyName::tab, shift), 15},
        {chr('a', alt), 30},
        {chr('Q', alt), 16},
        {chr('m', alt), 50},
        {chr('1', alt), 120},
        {chr('0', alt), 129},
        {chr('a'), 0},
        {named(KeyName::enter), 0},
        {named(KeyName::unknown), 0},
        {chr('!', alt), 0},
    };
    for (const ScanCase& c : cases) EXPECT_EQ(key_scan_code(c.key), c.code) << describe_key(c.key);
}

// A modifier takes the character away: Tab gives 9, Shift+Tab nothing. Keys checked both here and
// in the scan code table have one or the other: Enter has character 13 and scan code 0, Up has
// scan code 72 and no character.
TEST(KeyDecoder, GivesTheCharacterOfKeysThatHaveOne) {
    EXPECT_EQ(key_character(chr('a')), 'a');
    EXPECT_EQ(key_character(named(KeyName::enter)), 13);
    EXPECT_EQ(key_character(named(KeyName::backspace)), 8);
    EXPECT_EQ(key_character(named(KeyName::tab)), 9);
    EXPECT_EQ(key_character(named(KeyName::escape)), 27);
    EXPECT_EQ(key_character(named(KeyName::tab, shift)), std::nullopt);
    EXPECT_EQ(key_character(chr('a', alt)), std::nullopt);
    EXPECT_EQ(key_character(named(KeyName::up)), std::nullopt);
}

}  // namespace
