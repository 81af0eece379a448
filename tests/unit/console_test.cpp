/*
 * Checks how console output wraps, scrolls and acts on control codes, using a console held in
 * memory. A test installs one with use_memory_console, giving its columns and rows and, where
 * needed, a start position and whether output is redirected to bytes. The free printing functions
 * then write to that console, and the test reads back rows, cursor, scrolls, bells or bytes. The
 * last part runs the same output through print_number_and_text and through two separate calls, and
 * compares everything that can be seen.
 */
#include "common/console.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/char_text.h"
#include "common/failure.h"
#include "support/memory_console.h"
#include "support/process.h"
#include "support/raised_error.h"
#include "support/scoped_failure_handler.h"

namespace {

class ConsoleTest : public ::testing::Test {
  private:
    // Held for the whole test, so that an error raised by the code arrives as a RaisedError that
    // can be caught.
    ScopedFailureHandler raised_errors_thrown_;
};

TEST_F(ConsoleTest, ExactlyFullRowThenLineEndLeavesNoEmptyRow) {
    MemoryConsole& screen = use_memory_console(10, 5);
    print_text("0123456789", LineEnd::yes);
    print_text("next", LineEnd::no);
    EXPECT_EQ(screen.row(1), "0123456789");
    // A dot stands for a cell nothing has written; a cell written or cleared as blank reads as a
    // space.
    EXPECT_EQ(screen.row(2), "next......");
}

TEST_F(ConsoleTest, PastTheEdgeWrapsOnlyWhenAnotherCharacterFollows) {
    MemoryConsole& screen = use_memory_console(10, 5);
    print_text("0123456789", LineEnd::no);
    // Column 11 of a row of 10 means the row is full and the wrap is still owed. The next
    // character pays it, so "ab" lands in row 2 and the cursor ends at column 3.
    EXPECT_EQ(console_position(), (TextPosition{1, 11}));
    write_console_text("ab");
    EXPECT_EQ(screen.row(2), "ab........");
    EXPECT_EQ(console_position(), (TextPosition{2, 3}));
}

TEST_F(ConsoleTest, ItemThatDoesNotFitStartsOnTheNextRow) {
    MemoryConsole& screen = use_memory_console(20, 5);
    print_text("Pallete:", LineEnd::no);                       // columns 1-8
    print_number(16777216, NumberKind::single, LineEnd::yes);  // 14 wide, 12 left
    print_text("Header :", LineEnd::no);
    print_number(0, NumberKind::single, LineEnd::yes);  // fits
    EXPECT_EQ(screen.row(1), "Pallete:............");
    EXPECT_EQ(screen.row(2), " 1.677722E+07 ......");
    EXPECT_EQ(screen.row(3), "Header : 0 .........");
}

TEST_F(ConsoleTest, ItemLongerThanTheRowContinuesCharacterByCharacter) {
    MemoryConsole& screen = use_memory_console(8, 5);
    print_text("ab", LineEnd::no);
    // Ten characters fit neither the 6 cells left nor a whole row of 8, so the text starts on row
    // 2 and breaks after its eighth character.
    print_text("0123456789", LineEnd::no);
    EXPECT_EQ(screen.row(1), "ab......");
    EXPECT_EQ(screen.row(2), "01234567");
    EXPECT_EQ(screen.row(3), "89......");
}

TEST_F(ConsoleTest, LineEndOnLastWindowRowScrollsTheWindowOnly) {
    MemoryConsole& screen = use_memory_console(6, 4);  // window rows 1-3
    print_text("one", LineEnd::yes);
    print_text("two", LineEnd::yes);
    print_text("three", LineEnd::yes);
    print_text("four", LineEnd::no);
    // Only the third line end comes on the window's last row, so there is one scroll. It blanks
    // row 3, which is why "four" is followed by spaces, while row 4 lies below the window and
    // keeps its dots.
    EXPECT_EQ(screen.scrolls(), 1);
    EXPECT_EQ(screen.row(1), "two...");
    EXPECT_EQ(screen.row(2), "three.");
    EXPECT_EQ(screen.row(3), "four  ");
    EXPECT_EQ(screen.row(4), "......");
}

TEST_F(ConsoleTest, BottomRowIsReachedByPlacingAndLeftThroughTheWindow) {
    MemoryConsole& screen = use_memory_console(6, 4);
    set_console_position({4, 1});
    print_text("low", LineEnd::yes);
    EXPECT_EQ(screen.row(4), "low...");
    EXPECT_EQ(screen.scrolls(), 1);
    // The line end on row 4 scrolls the window and puts the cursor on its last row, not back on
    // the bottom row.
    EXPECT_EQ(console_position(), (TextPosition{3, 1}));
}

TEST_F(ConsoleTest, StartOnBottomRowMovesUpAndScrollsOnceAtFirstOutput) {
    MemoryConsole& screen = use_memory_console(6, 4, {4, 1});
    EXPECT_EQ(console_position(), (TextPosition{3, 1}));
    // The position is already reported as row 3, but the scroll waits until something is printed.
    EXPECT_EQ(screen.scrolls(), 0);
    print_text("x", LineEnd::no);
    EXPECT_EQ(screen.scrolls(), 1);
    EXPECT_EQ(screen.row(3), "x     ");
}

TEST_F(ConsoleTest, ControlCodesAct) {
    struct Case {
        const char* text;
        TextPosition after;
        int bells;
    };
    // Tabs go to columns 9, 17 and so on, so column 3 becomes 9 and column 9 becomes 17. The
    // cursor codes stop at the edges: a move left at column 1 stays there, and 26 moves down end
    // on row 24, the last window row of 25.
    const Case cases[] = {
        {"ab\a", {1, 3}, 1},
        {"ab\t", {1, 9}, 0},
        {"12345678\t", {1, 17}, 0},
        {"abc\x0b", {1, 1}, 0},
        {"abc\x1c", {1, 5}, 0},
        {"abc\x1d\x1d", {1, 2}, 0},
        {"\x1d", {1, 1}, 0},
        {"\r\n\x1e", {2, 1}, 0},  // CR and LF each end a line
        {"\x1f\x1f\x1f\x1f\x1f\x1f\x1f\x1f\x1f\x1f\x1f\x1f\x1f\x1f\x1f\x1f\x1f\x1f\x1f\x1f\x1f\x1f"
         "\x1f\x1f\x1f\x1f",
         {24, 1},
         0},
    };
    for (const Case& c : cases) {
        // A new console for each case starts the cursor at the top left and the bell count at 0.
        MemoryConsole& screen = use_memory_console(80, 25);
        write_console_text(c.text);
        EXPECT_EQ(console_position(), c.after) << show_bytes(c.text);
        EXPECT_EQ(screen.bells(), c.bells) << show_bytes(c.text);
    }
}

TEST_F(ConsoleTest, FormFeedClearsTheWindow) {
    MemoryConsole& screen = use_memory_console(4, 3);
    set_console_position({3, 1});
    write_console_text("zz");
    set_console_position({1, 1});
    write_console_text("ab\x0c");
    EXPECT_EQ(screen.row(1), "    ");
    // With 3 rows the window is rows 1 and 2, so the form feed leaves the bottom row as it was.
    EXPECT_EQ(screen.row(3), "zz..");
    EXPECT_EQ(console_position(), (TextPosition{1, 1}));
}

TEST_F(ConsoleTest, GlyphCodesAreDrawnNotActedOn) {
    MemoryConsole& screen = use_memory_console(10, 3);
    // The length is given because the text holds a zero byte, at which a plain C string would end.
    write_console_text(std::string("\x1b\x08\x00\x7f", 4));
    EXPECT_EQ(screen.row(1), std::string("\x1b\x08\x00\x7f......", 10));
}

TEST_F(ConsoleTest, RedirectedOutputWritesBytesAndCountsColumns) {
    MemoryConsole& screen = use_memory_console(80, 25, {1, 1}, true);
    print_text(std::string(75, 'x'), LineEnd::no);
    print_number(12345678, NumberKind::single, LineEnd::yes);  // " 1.234568E+07 " needs 14
    write_console_text("a\tb\a");
    // After 75 of 80 columns the 14-character number starts a new line, which shows in the bytes
    // as CR LF. The tab and the bell go out as they are.
    EXPECT_EQ(screen.bytes(), std::string(75, 'x') + "\r\n 1.234568E+07 \r\na\tb\a");
}

TEST_F(ConsoleTest, TextOperations) {
    EXPECT_EQ(char_text(27), "\x1b");
    EXPECT_EQ(char_text(0), std::string(1, '\0'));
    EXPECT_TRUE(texts_equal("abc", "abc"));
    EXPECT_FALSE(texts_equal("abc", "ABC"));
    // The zero byte counts: a text of 3 bytes differs from its first 2.
    EXPECT_FALSE(texts_equal("ab", std::string("ab\0", 3)));
    // The values just outside 0 to 255, the range of one byte.
    for (long long bad : {-1LL, 256LL}) {
        try {
            char_text(bad);
            ADD_FAILURE() << bad;
        } catch (const RaisedError& raised) {
            EXPECT_EQ(raised.number, ErrorNumber::illegal_function_call);
        }
    }
}

}  // namespace

namespace {

// What a console shows after `before` and then a number and a text printed
// either in the two general passes or in one.
struct ConsoleResult {
    std::vector<std::string> rows;
    std::string bytes;
    TextPosition cursor;
    int scrolls;
    // Compares member by member, so a difference in rows, bytes, cursor or scrolls alone is enough
    // to fail.
    friend bool operator==(const ConsoleResult&, const ConsoleResult&) = default;
};

enum class Passes { two, one };

ConsoleResult print_progress_like(int columns, bool bytes, const std::string& before,
                                  long double value, const std::string& text, Passes passes) {
    MemoryConsole& screen = use_memory_console(columns, 4, {1, 1}, bytes);
    print_text(before, LineEnd::no);
    // The window has 3 rows, so the third line end scrolls at the latest and scrolling is compared
    // too.
    for (int line = 0; line < 3; ++line) {
        if (passes == Passes::two) {
            print_number(value, NumberKind::double_precision, LineEnd::no);
            print_text(text, LineEnd::yes);
        } else {
            print_number_and_text(value, NumberKind::double_precision, text, LineEnd::yes);
        }
    }
    ConsoleResult result{{}, screen.bytes(), console_position(), screen.scrolls()};
    for (int row = 1; row <= 4; ++row) result.rows.push_back(screen.row(row));
    return result;
}

TEST_F(ConsoleTest, NumberAndTextInOnePassShowWhatTheTwoPassesShow) {
    struct Case {
        int columns;
        std::string before;
        long double value;
        std::string text;
    };
    // " 75 " takes 4 columns and the text 12, so 4 characters before them fill a row of 20 exactly
    // and 5 push the text one cell over.
    const Case cases[] = {
        {20, "", 75, "% done...   "},                      // fits with room to spare
        {20, "abcd", 75, "% done...   "},                  // ends in the last column
        {20, "abcde", 75, "% done...   "},                 // the text one cell over
        {20, "abcdefghijklmnop", 75, "% done...   "},      // the number does not fit
        {20, "abcdefghijklmnopqrst", 75, "% done...   "},  // past the edge
        {20, "", 100.0L / 3, "% done...   "},              // the number fills a row
        {20, "", 50, "%\tdone"},                           // a control code in the text
        {20, "", 50, "a\rb"},
        {300, "", 50, std::string(256, 'x')},  // an item of 256 always starts a row
        {300, "ab", 50, std::string(255, 'x')},
    };
    for (const Case& c : cases) {
        for (bool bytes : {false, true}) {
            // Each call installs its own console and returns copies, so neither run can affect the
            // other.
            EXPECT_EQ(print_progress_like(c.columns, bytes, c.before, c.value, c.text, Passes::one),
                      print_progress_like(c.columns, bytes, c.before, c.value, c.text, Passes::two))
                << c.columns << " \"" << c.before << "\" \"" << c.text << "\" " << bytes;
        }
    }
}

}  // namespace
