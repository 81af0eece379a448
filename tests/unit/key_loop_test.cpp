/*
 * Presses keys through handle_key and checks what they do to the inspector's numbers, the display
 * title and the screen. The tests share the fixture's pattern: open_data supplies the file, the
 * numbers are set directly in `inspector`, and each key then works on that state and may redraw
 * from it. Since the state lasts from key to key, a test either builds on the previous result or
 * sets every number again.
 */
#include "zorvanik/key_loop.h"

#include <string>

#include "support/inspector_fixture.h"
#include "zorvanik/views.h"

namespace {

using KeyLoop = InspectorFixture;

TEST_F(KeyLoop, KeysOutsideTheTableChangeNothingOnTheScreen) {
    open_data(std::string(5000, '\x05'));
    inspector.width = 320;
    draw_linear_view();
    // Read after the first drawing, so that only changes made by the keys are counted.
    const ChangeCount before = screen().change_count();
    // No key, a character outside the table, Up (scan code 72), Alt+Q
    // (scan code 16), Ctrl+Q without a character, the character 0.
    for (const Key& key :
         {Key{}, character_key('X'), named_key(KeyName::up), character_key('q', KeyModifiers::alt),
          character_key('q', KeyModifiers::ctrl), character_key(0)}) {
        EXPECT_EQ(handle_key(key), KeyOutcome::next_pass) << describe_key(key);
    }
    EXPECT_EQ(screen().change_count(), before);
    // Quitting needs the plain letter in either case; the same q with alt or ctrl was passed over
    // above.
    EXPECT_EQ(handle_key(character_key('q')), KeyOutcome::quit);
    EXPECT_EQ(handle_key(character_key('Q')), KeyOutcome::quit);
}

TEST_F(KeyLoop, TheTitleShowsTheNumbersAsTheStatusLinesShowThem) {
    open_data(std::string(5000, '\x05'));
    inspector.file_name = "SAMPLE.DAT";
    inspector.palette_location = 257;
    inspector.width = 320;
    // Set before the first drawing: the title checked after it is this text with the numbers added
    // at its end.
    set_display_title("zorvanik - SAMPLE.DAT");
    draw_linear_view();
    EXPECT_EQ(display_title(), "zorvanik - SAMPLE.DAT - Pallete 257, Header 0, Width 320");
    struct Case {
        char key;
        std::string title;
    };
    // Each row goes on from the one before. S moves the header by one row, 0 + 320. The key g
    // takes the header, 320, as palette location without showing it, and the next key, -, proves
    // that it did: the title jumps from 258 to 319, which is 320 - 1.
    const Case cases[] = {
        {'S', "zorvanik - SAMPLE.DAT - Pallete 257, Header 320, Width 320"},
        {'/', "zorvanik - SAMPLE.DAT - Pallete 257, Header 320, Width 321"},
        {'+', "zorvanik - SAMPLE.DAT - Pallete 258, Header 320, Width 321"},
        // Neither loaded nor shown yet: the title keeps what the line shows.
        {'g', "zorvanik - SAMPLE.DAT - Pallete 258, Header 320, Width 321"},
        {'-', "zorvanik - SAMPLE.DAT - Pallete 319, Header 320, Width 321"},
        {'A', "zorvanik - SAMPLE.DAT - Pallete 319, Header 319, Width 321"},
        {'X', "zorvanik - SAMPLE.DAT - Pallete 319, Header 319, Width 321"},
    };
    for (const Case& c : cases) {
        handle_key(character_key(static_cast<std::uint8_t>(c.key)));
        EXPECT_EQ(display_title(), c.title) << c.key;
    }
    // A width may be fractional and negative: one step down from -2.5 shows as -3.5.
    inspector.width = -2.5;
    handle_key(character_key('*'));
    EXPECT_EQ(display_title(), "zorvanik - SAMPLE.DAT - Pallete 319, Header 319, Width -3.5");
}

// Each row of the table from one state: palette location 100, width 7,
// header 1000 as last drawn.
TEST_F(KeyLoop, EachCommandKeyChangesItsNumberByItsStep) {
    open_data(std::string(5000, '\x05'));
    struct Case {
        char key;
        float palette_location;
        float width;
        float header;
        // Rows that leave the outcome out expect the loop to go on; just the quit keys name
        // another.
        KeyOutcome outcome = KeyOutcome::next_pass;
    };
    // Steps with width 7: a and d move 20 bytes, A and D one byte, W and S one row of 7, w and s
    // ten rows (1000 - 70 = 930), and x 200 rows (1000 + 1400 = 2400). g and G copy the header
    // into the palette location.
    const Case cases[] = {
        {'+', 101, 7, 1000},
        {'-', 99, 7, 1000},
        {'/', 100, 8, 1000},
        {'*', 100, 6, 1000},
        {'a', 100, 7, 980},
        {'d', 100, 7, 1020},
        {'w', 100, 7, 930},
        {'s', 100, 7, 1070},
        {'x', 100, 7, 2400},
        {'A', 100, 7, 999},
        {'D', 100, 7, 1001},
        {'W', 100, 7, 993},
        {'S', 100, 7, 1007},
        {'b', 100, 7, 1000},
        {'B', 100, 7, 1000},
        {'g', 1000, 7, 1000},
        {'G', 1000, 7, 1000},
        {'q', 100, 7, 1000, KeyOutcome::quit},
        {'Q', 100, 7, 1000, KeyOutcome::quit},
    };
    for (const Case& c : cases) {
        // All four numbers are set again, since the key of the previous row may have changed them.
        inspector.palette_location = 100;
        inspector.width = 7;
        inspector.header = 1000;
        inspector.previous_header = 1000;
        EXPECT_EQ(handle_key(character_key(c.key)), c.outcome) << c.key;
        EXPECT_EQ(inspector.palette_location, c.palette_location) << c.key;
        EXPECT_EQ(inspector.width, c.width) << c.key;
        EXPECT_EQ(inspector.header, c.header) << c.key;
        EXPECT_EQ(inspector.previous_header, c.header) << c.key << ": a new header is drawn";
    }
}

// Past 16,777,216 a single can no longer step by one; the header and the
// palette location are kept exactly there, so they still do.
TEST_F(KeyLoop, BeyondSixteenMebibytesTheHeaderAndPaletteLocationStepBySingleBytes) {
    open_data("");
    // File positions count from 1 and the header from 0, so the byte 10 at position 16777217 is
    // the one at header 16777216.
    for (int k = 0; k < 4; ++k)
        write_byte_at(data_file, FilePosition{16777217 + k}, static_cast<std::uint8_t>(10 + k));
    inspector.width = 320;
    inspector.header = 16777216;
    inspector.previous_header = 16777216;

    handle_key(character_key('D'));
    EXPECT_EQ(inspector.header, 16777217);
    EXPECT_EQ(screen().point(0, 0), 11);
    EXPECT_EQ(screen().point(2, 0), 13);
    // The fourth point lies past the last byte of the file and shows as 0.
    EXPECT_EQ(screen().point(3, 0), 0);
    handle_key(character_key('A'));
    EXPECT_EQ(inspector.header, 16777216);
    EXPECT_EQ(screen().point(0, 0), 10);

    // g only sets the location, to 16777216; the + after it steps to 16777217 and loads the
    // palette from there.
    handle_key(character_key('g'));
    handle_key(character_key('+'));
    EXPECT_EQ(inspector.palette_location, 16777217);
    // Entry 0 is the word 0A 0B at 16777217 and 16777218: red 11, green
    // 16, blue 2.
    EXPECT_EQ(screen().palette_entry(0), (PaletteColour{23, 33, 5}));
}

}  // namespace
