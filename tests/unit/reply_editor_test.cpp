/*
 * Feeds scripted keys to edit_reply and checks the reply, the way it ended, the bells and the echo
 * on a console held in memory. A script is a list of Steps, which ScriptedKeys flattens into
 * single keys and hands out until none is left. The first two tests go through edit(), which uses
 * a wide console and looks at the reply and the bells alone. The last one calls edit_reply itself
 * on a console of ten columns, so that replies wrap and scroll, and compares rows and cursor. Each
 * script gets its own call of use_memory_console before its echo is made.
 */
#include "common/reply_editor.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/console.h"
#include "support/memory_console.h"

namespace {

// The keys of one test, written as text (each byte the key that a terminal
// sends for it alone: 13 Enter, 8 Backspace, 27 Esc, other codes typed)
// and named keys.
struct Step {
    // Implicit, like the other constructors, so that one braced list can mix text, keys and key
    // names. The text stops at the first zero byte, so code 0 has to be given as code(0).
    Step(const char* typed) {  // NOLINT: a script reads best with bare strings
        for (const char* c = typed; *c != '\0'; ++c)
            keys.push_back(key_of_terminal_byte(static_cast<std::uint8_t>(*c)));
    }
    // Takes the result of repeated(); it too is read only up to the first zero byte.
    Step(std::string typed) : Step(typed.c_str()) {}
    Step(Key key) : keys{key} {}
    Step(KeyName name) : keys{named_key(name)} {}
    std::vector<Key> keys;
};

// Keeps the low five bits of the letter, as a terminal does for Ctrl: 'R' is 0x52 and gives 0x12,
// code 18. A small letter gives the same code as its capital.
Key ctrl(char letter) { return character_key(static_cast<std::uint8_t>(letter & 0x1F)); }
// Makes a character key straight from the code, without key_of_terminal_byte: code(8) tests how
// the editor itself takes that character, whereas the byte 8 in a text goes through the terminal's
// translation first.
Key code(int value) { return character_key(static_cast<std::uint8_t>(value)); }
const Key ctrl_left = named_key(KeyName::left, KeyModifiers::ctrl);
const Key ctrl_right = named_key(KeyName::right, KeyModifiers::ctrl);
const Key ctrl_end = named_key(KeyName::end, KeyModifiers::ctrl);
// Bare names, which Step(KeyName) turns into keys without modifiers. Keys held with Ctrl, as
// above, need named_key and are whole Key values already.
constexpr KeyName home = KeyName::home;
constexpr KeyName end = KeyName::end;
constexpr KeyName left = KeyName::left;
constexpr KeyName right = KeyName::right;
constexpr KeyName ins = KeyName::insert;
constexpr KeyName del = KeyName::del;
constexpr KeyName esc = KeyName::escape;
constexpr KeyName tab = KeyName::tab;
constexpr KeyName backspace = KeyName::backspace;
constexpr KeyName enter = KeyName::enter;

// Joins the steps into one run of keys, so the editor can't tell where one step ends and the next
// begins.
class ScriptedKeys final : public KeySource {
  public:
    explicit ScriptedKeys(std::vector<Step> steps) {
        for (const Step& step : steps)
            keys_.insert(keys_.end(), step.keys.begin(), step.keys.end());
    }
    // Once the keys run out, each further call gives nothing again, because the position stays at
    // the end. The editor reports that as ReplyEnd::end_of_input.
    std::optional<Key> next_key() override {
        if (next_ == keys_.size()) return std::nullopt;
        return keys_[next_++];
    }

  private:
    std::vector<Key> keys_;
    std::size_t next_ = 0;
};

struct Edited {
    EditedReply reply;
    int bells;
};

// Runs one script on an 80 by 25 console. The console is put in use before the echo is made, since
// make_console_echo is not told which one to draw on. The bells are read after the edit and must
// be those of this script alone, as the expected counts are per case.
Edited edit(std::vector<Step> steps) {
    MemoryConsole& screen = use_memory_console(80, 25);
    ScriptedKeys keys(std::move(steps));
    auto echo = make_console_echo();
    EditedReply reply = edit_reply(keys, *echo);
    return {reply, screen.bells()};
}

// The parentheses matter: with braces, std::string would take the two values as a list of
// characters and not as a count and a character.
std::string repeated(char c, std::size_t count) { return std::string(count, c); }

TEST(ReplyEditor, EditsTheReplyLineKeyByKey) {
    // A case that names no bell count expects none, so a stray bell fails it even if the reply is
    // right.
    struct Case {
        const char* what;
        std::vector<Step> keys;
        std::string reply;
        int bells = 0;
    };
    // A line starts in overwrite mode: "abc", Home, "x" gives "xbc", and "xabc" only after Ins.
    // Words: in "a_b9-c" the first Ctrl+Left goes from 6 to the c at 5, the second to the b at 2,
    // so X gives "a_X9-c". Limit: after 250 characters Tab aims for 256 and wants 6 blanks; 5 fit
    // up to 255 and one bell rings. A full line can still be overwritten, but an insert rings the
    // bell and changes nothing.
    const Case cases[] = {
        {"typed text", {"abc", enter}, "abc"},
        {"Enter takes the whole line wherever the edit position is", {"abc", home, enter}, "abc"},
        {"overwrite mode at the start", {"abc", home, "x", enter}, "xbc"},
        {"Ins switches to insert mode", {"abc", home, ins, "xy", enter}, "xyabc"},
        {"Ctrl+R is Ins", {"abc", home, ctrl('R'), "x", enter}, "xabc"},
        {"Ins twice is overwrite again", {"abc", home, ins, ins, "x", enter}, "xbc"},
        {"Left ends insert mode", {"abc", ins, left, "x", enter}, "abx"},
        {"Right ends insert mode", {"abc", home, ins, right, "x", enter}, "axc"},
        {"Home ends insert mode", {"abc", ins, home, "x", enter}, "xbc"},
        {"End ends insert mode", {"abc", home, ins, end, left, "x", enter}, "abx"},
        {"Ctrl+Left ends insert mode", {"ab cd", ins, ctrl_left, "x", enter}, "ab xd"},
        {"Ctrl+Right ends insert mode", {"ab cd", home, ins, ctrl_right, "x", enter}, "ab xd"},
        {"Esc ends insert mode", {"abc", home, ins, esc, "xy", home, "z", enter}, "zy"},
        {"Ctrl+End ends insert mode", {"abc", home, ins, ctrl_end, "xy", home, "z", enter}, "zy"},
        {"Ctrl+J does nothing but end insert mode",
         {"abc", home, ins, ctrl('J'), "x", enter},
         "xbc"},
        {"Backspace keeps insert mode", {"abc", left, left, ins, backspace, "x", enter}, "xbc"},
        {"Del keeps insert mode", {"abc", home, ins, del, "x", enter}, "xbc"},
        {"Tab keeps insert mode", {"ab", home, ins, tab, "x", enter}, "        xab"},
        {"a bell key keeps insert mode", {"abc", home, ins, KeyName::up, "x", enter}, "xabc", 1},
        {"Backspace deletes before the edit position", {"abc", left, backspace, enter}, "ac"},
        {"Backspace at position 0 deletes the character there",
         {"abc", home, backspace, enter},
         "bc"},
        {"Backspace on an empty line", {backspace, "a", enter}, "a"},
        {"Ctrl+H is Backspace", {"abc", code(8), enter}, "ab"},
        {"Del deletes at the edit position", {"abc", home, del, enter}, "bc"},
        {"Del at the end does nothing", {"abc", del, enter}, "abc"},
        {"Left stops at 0", {"ab", left, left, left, "x", enter}, "xb"},
        {"Ctrl+] is Left", {"abc", code(29), "x", enter}, "abx"},
        {"Right at the end appends a blank", {"ab", right, "c", enter}, "ab c"},
        {"Right on an empty line", {right, right, enter}, "  "},
        {"Ctrl+\\ is Right", {"abc", home, code(28), "x", enter}, "axc"},
        {"Ctrl+K is Home, Ctrl+N is End", {"abc", ctrl('K'), "x", ctrl('N'), "y", enter}, "xbcy"},
        {"Ctrl+Left to the start of the word",
         {"abc def", left, left, ctrl_left, "X", enter},
         "abc Xef"},
        {"Ctrl+Left over non-word characters first", {"ab cd ", ctrl_left, "X", enter}, "ab Xd "},
        {"Ctrl+Left twice", {"ab cd ef", ctrl_left, ctrl_left, "X", enter}, "ab Xd ef"},
        {"Ctrl+Left at 0 stays", {"ab", home, ctrl_left, "X", enter}, "Xb"},
        {"Ctrl+B is Ctrl+Left", {"ab cd", ctrl('B'), "X", enter}, "ab Xd"},
        {"Ctrl+Right to the start of the next word",
         {"ab cd", home, ctrl_right, "X", enter},
         "ab Xd"},
        {"Ctrl+Right from inside a word",
         {"abc.,;def", home, right, ctrl_right, "X", enter},
         "abc.,;Xef"},
        {"Ctrl+Right to the end without a next word",
         {"ab  ", home, ctrl_right, "X", enter},
         "ab  X"},
        {"Ctrl+F is Ctrl+Right", {"ab cd", home, ctrl('F'), "X", enter}, "ab Xd"},
        {"words are letters and digits only",
         {"a_b9-c", ctrl_left, ctrl_left, "X", enter},
         "a_X9-c"},
        {"Esc erases the line", {"abc", left, esc, "d", enter}, "d"},
        {"Ctrl+U is Esc", {"abc", ctrl('U'), "d", enter}, "d"},
        {"Ctrl+End erases to the end", {"abcdef", home, right, right, ctrl_end, "X", enter}, "abX"},
        {"Ctrl+E is Ctrl+End", {"abcdef", home, right, ctrl('E'), enter}, "a"},
        {"Tab to the next multiple of 8", {"ab", tab, "c", enter}, "ab      c"},
        {"Tab at a multiple of 8 types 8 blanks",
         {"abcdefgh", tab, "c", enter},
         "abcdefgh        c"},
        {"Tab overwrites", {"abcdefghij", home, tab, enter}, "        ij"},
        {"Ctrl+I is Tab", {"a", ctrl('I'), "b", enter}, "a       b"},
        {"Ctrl letters typed as characters",
         {ctrl('A'), ctrl('D'), ctrl('O'), ctrl('P'), ctrl('Q'), ctrl('S'), ctrl('V'), ctrl('W'),
          ctrl('X'), ctrl('Y'), ctrl('Z'), enter},
         "\x01\x04\x0f\x10\x11\x13\x16\x17\x18\x19\x1a"},
        {"codes 128 to 255 typed", {code(128), code(176), code(255), enter}, "\x80\xb0\xff"},
        {"F1 to F12: nothing, no bell",
         {"ab", function_key(1), function_key(5), function_key(10), function_key(11),
          function_key(12), "c", enter},
         "abc"},
        {"keys that ring the bell",
         {"ab", KeyName::up, KeyName::down, KeyName::page_up, KeyName::page_down,
          named_key(KeyName::home, KeyModifiers::ctrl),
          named_key(KeyName::tab, KeyModifiers::shift), character_key('a', KeyModifiers::alt),
          character_key('1', KeyModifiers::alt), function_key(1, KeyModifiers::shift),
          function_key(2, KeyModifiers::ctrl), function_key(3, KeyModifiers::alt), KeyName::unknown,
          "c", enter},
         "abc",
         12},
        {"unlisted control codes ring the bell",
         {"ab", code(0), code(7), ctrl('L'), ctrl('T'), code(30), code(31), "c", enter},
         "abc",
         6},
        {"255 characters, then the bell", {repeated('a', 256), enter}, repeated('a', 255), 1},
        {"overwriting a full line",
         {repeated('a', 255), home, "b", enter},
         "b" + repeated('a', 254)},
        {"inserting into a full line",
         {repeated('a', 255), home, ins, "b", enter},
         repeated('a', 255),
         1},
        {"Right at the end of a full line",
         {repeated('a', 255), right, enter},
         repeated('a', 255),
         1},
        {"Tab near the limit types what fits",
         {repeated('a', 250), tab, enter},
         repeated('a', 250) + "     ",
         1},
    };
    for (const Case& c : cases) {
        // The keys are copied out of the constant case, and edit() then moves its own copy into
        // the key source.
        Edited edited = edit(c.keys);
        // EXPECT rather than ASSERT lets the remaining cases run after a failure; the text of the
        // case tells which one it was.
        EXPECT_EQ(edited.reply.end, ReplyEnd::enter) << c.what;
        EXPECT_EQ(edited.reply.text, c.reply) << c.what;
        EXPECT_EQ(edited.bells, c.bells) << c.what;
    }
}

TEST(ReplyEditor, EndsOnTheBreakKeyOrWhenTheKeysRunOut) {
    // Ctrl+C ends the edit at once: "cd" and Enter are still in the script but no longer reach the
    // reply. What was typed before it is kept.
    Edited broken = edit({"ab", ctrl('C'), "cd", enter});
    EXPECT_EQ(broken.reply.end, ReplyEnd::break_key);
    EXPECT_EQ(broken.reply.text, "ab");
    // Without an Enter the script runs dry. The reply still holds the typed text, so only the end
    // value tells it from a finished one.
    Edited ran_out = edit({"ab"});
    EXPECT_EQ(ran_out.reply.end, ReplyEnd::end_of_input);
    EXPECT_EQ(ran_out.reply.text, "ab");
}

// The echo: the reply is drawn from the cursor on, continues on the next
// row, is redrawn from the changed character after inserts and deletes,
// and the cursor follows the edit position.
TEST(ReplyEditor, EchoesAtTheCursorAndRedrawsWhatChanged) {
    // The number of rows varies because the scrolling case needs a low window; the width is 10 for
    // all cases.
    struct Case {
        const char* what;
        int rows;
        const char* before;  // printed before the prompt
        std::vector<Step> keys;
        std::vector<std::string> screen;  // rows from 1 ('.' never written)
        // Row and column, both counted from 1.
        TextPosition cursor;
    };
    // "P:" fills two of the ten columns, so eight characters of "abcdefghijk" fit in row 1 and
    // "ijk" goes to row 2. Three Lefts bring the edit position from 11 to 8, shown at column 11 of
    // row 1, just past the edge, not at the start of row 2. A space in an expected row was
    // written, a '.' never was: the one after "jk" is the blanked old end. In the last case the
    // prompt starts in row 3 and scrolls up to row 2, so Home has to lead there.
    const Case cases[] = {
        {"typing continues on the next row",
         5,
         "",
         {"abcdefghijk"},
         {"P:abcdefgh", "ijk......."},
         {2, 4}},
        {"an insert redraws the rest",
         5,
         "",
         {"abcdefghijk", home, ins, "X"},
         {"P:Xabcdefg", "hijk......"},
         {1, 4}},
        {"a delete redraws the rest and blanks the old end",
         5,
         "",
         {"abcdefghijk", home, del},
         {"P:bcdefghi", "jk ......."},
         {1, 3}},
        {"Esc blanks the line", 5, "", {"abc", esc}, {"P:   .....", ".........."}, {1, 3}},
        {"Ctrl+End blanks from the edit position",
         5,
         "",
         {"abcd", left, left, ctrl_end},
         {"P:ab  ....", ".........."},
         {1, 5}},
        {"the cursor follows the edit position",
         5,
         "",
         {"abcdefghijk", left, left, left},
         {"P:abcdefgh", "ijk......."},
         {1, 11}},
        {"Enter leaves the cursor after the reply",
         5,
         "",
         {"abc", home, enter},
         {"P:abc.....", ".........."},
         {1, 6}},
        {"a prompt that fills its row",
         5,
         "12345678",
         {"ab"},
         {"12345678P:", "ab........"},
         {2, 3}},
        {"a reply that scrolls the window moves up with it",
         4,
         "\r\r",
         {"abcdefghijk", home, "X"},
         {"..........", "P:Xbcdefgh", "ijk       "},
         {2, 4}},
    };
    for (const Case& c : cases) {
        MemoryConsole& screen = use_memory_console(10, c.rows);
        write_console_text(c.before);
        // The prompt is printed before the echo is made, because the reply is drawn from where the
        // prompt leaves the cursor.
        write_console_text("P:");
        ScriptedKeys keys(c.keys);
        auto echo = make_console_echo();
        // The returned reply is not needed here. Scripts without Enter end when the keys run out,
        // which leaves the cursor at the last edit position for the check below.
        edit_reply(keys, *echo);
        // Goes through the rows that the case lists; the list counts from 0 and the console from
        // 1.
        for (std::size_t row = 0; row < c.screen.size(); ++row) {
            EXPECT_EQ(screen.row(static_cast<int>(row) + 1), c.screen[row])
                << c.what << ", row " << row + 1;
        }
        // Checked apart from the rows, since a wrong cursor leaves no trace in the drawn text.
        EXPECT_EQ(console_position(), c.cursor) << c.what;
    }
}

}  // namespace
