/*
 * Checks the graphics and text screens through the functions a program calls: plotting, palette
 * changes, cursor placement, printing and switching between screens. The fixture sets up a failure
 * handler, a headless display and a console of 80 by 25 in memory. Tests enter the graphics screen
 * through graphics() and read points, palette, cell characters and change counts from the screen
 * model it returns; what reaches the text screen is read from console_. The model belongs to the
 * graphics screen and is gone once the text screen is entered, so it has to be fetched again after
 * each switch.
 */
#include "display/display.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <set>

#include "common/console.h"
#include "common/failure.h"
#include "display/default_palette.h"
#include "display/font.h"
#include "display/screen_model.h"
#include "support/headless_display.h"
#include "support/memory_console.h"
#include "support/raised_error.h"
#include "support/scoped_failure_handler.h"

namespace {

// Runs the operation and returns the number of the error it raises. If nothing is raised the test
// is marked as failed here, so the value returned at the end cannot let a test that expects that
// same number pass.
ErrorNumber raised_by(auto operation) {
    try {
        operation();
    } catch (const RaisedError& raised) {
        return raised.number;
    }
    ADD_FAILURE() << "nothing was raised";
    return ErrorNumber::illegal_function_call;
}

// Packs a colour with red in the lowest byte, then green, then blue: (3, 2, 1) gives 65536 + 512 +
// 3 = 66051. Components are not limited here, so the tests can also build values that must be
// refused.
constexpr std::int32_t palette_value(int red, int green, int blue) {
    return blue * 65536 + green * 256 + red;
}

// Every test starts on a text screen of 80 columns shown in memory, with
// the headless backend.
class DisplayTest : public ::testing::Test {
  private:
    // Members are built in the order declared and destroyed in reverse, so the handler is in place
    // before the display starts and until after it ends.
    ScopedFailureHandler raised_errors_thrown_;
    HeadlessDisplay display_;

  protected:
    // Enters the graphics screen if it is not in use yet and returns its model. On a screen
    // already entered this keeps the picture.
    const ScreenModel& graphics() {
        enter_graphics_screen();
        return *graphics_screen_model();
    }

    // Counts the points of any index but 0. Together with a check of one point, a count of 1 shows
    // that nothing else was drawn.
    static int points_not_zero(const ScreenModel& model) {
        int count = 0;
        for (int i = 0; i < screen_width_px * screen_height_px; ++i)
            count += model.points()[i] != 0;
        return count;
    }

    // A pointer, not a reference, because some tests install another console and must then read
    // from that one.
    MemoryConsole* console_ = &use_memory_console(80, 25);
};

TEST_F(DisplayTest, GraphicsScreenStartsBlackWithTheDefaultPaletteAndFortyColumns) {
    // Moves the cursor off the top left, so that the position checked below shows that entering
    // the graphics screen resets it.
    print_text("before", LineEnd::no);
    const ScreenModel& model = graphics();
    EXPECT_EQ(points_not_zero(model), 0);
    EXPECT_EQ(model.palette(), default_palette());
    EXPECT_EQ(model.palette_entry(0), (PaletteColour{0, 0, 0}));
    EXPECT_EQ(console_columns(), 40);
    EXPECT_EQ(console_rows(), 25);
    EXPECT_EQ(console_position(), (TextPosition{1, 1}));
    // Entering again changes nothing.
    plot_point(5, 5, 9);
    enter_graphics_screen();
    EXPECT_EQ(model.point(5, 5), 9);
}

TEST_F(DisplayTest, DefaultPaletteIsTheStandardOne) {
    struct Case {
        int entry;
        PaletteColour colour;
    };
    const Case cases[] = {
        {0, {0, 0, 0}},     {1, {0, 0, 42}},    {6, {42, 21, 0}},    {7, {42, 42, 42}},
        {8, {21, 21, 21}},  {14, {63, 63, 21}}, {15, {63, 63, 63}},  {16, {0, 0, 0}},
        {17, {5, 5, 5}},    {23, {24, 24, 24}}, {31, {63, 63, 63}},  {32, {0, 0, 63}},
        {34, {31, 0, 63}},  {36, {63, 0, 63}},  {40, {63, 0, 0}},    {44, {63, 63, 0}},
        {48, {0, 63, 0}},   {52, {0, 63, 63}},  {55, {0, 16, 63}},   {56, {31, 31, 63}},
        {80, {45, 45, 63}}, {104, {0, 0, 28}},  {128, {14, 14, 28}}, {152, {20, 20, 28}},
        {176, {0, 0, 16}},  {200, {8, 8, 16}},  {224, {11, 11, 16}}, {247, {11, 12, 16}},
        {248, {0, 0, 0}},   {255, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        PaletteColour got = default_palette()[c.entry];
        // The components are cast to int so that a failure prints them as numbers and not as
        // characters.
        EXPECT_EQ(got, c.colour) << "entry " << c.entry << ": " << int(got.red) << ","
                                 << int(got.green) << "," << int(got.blue);
    }
}

TEST_F(DisplayTest, PlottedPointsRoundTiesToEvenWrapAtSixteenBitsAndDropOffScreen) {
    struct Case {
        Working x, y;
        std::int16_t colour;
        int drawn_x, drawn_y;  // -1: nothing drawn
        std::uint8_t index;
    };
    // Coordinates are rounded first, then cut to 16 bits, and only then checked against the
    // screen: 65636 - 65536 = 100 is drawn, while -0.6 becomes -1 and is dropped. Ties go to the
    // even number, so 2.5 gives 2 and 3.5 gives 4. The colour keeps its low 8 bits: 300 gives 44
    // and -1 gives 255.
    const Case cases[] = {
        {319, 199, 7, 319, 199, 7}, {0, 0, 1, 0, 0, 1},       {320, 0, 7, -1, -1, 0},
        {0, 200, 7, -1, -1, 0},     {-1, 0, 7, -1, -1, 0},    {0, -0.6L, 7, -1, -1, 0},
        {0, -0.5L, 3, 0, 0, 3},  // rounds to -0, which is 0
        {2.5L, 0, 7, 2, 0, 7},      {3.5L, 0, 7, 4, 0, 7},    {10.4999L, 20.5L, 7, 10, 20, 7},
        {65636, 0, 7, 100, 0, 7},   {0, 65636, 7, 0, 100, 7}, {-65436, 0, 7, 100, 0, 7},
        {32768, 0, 7, -1, -1, 0},  // -32768 after the cut
        {1, 1, 300, 1, 1, 44},      {1, 2, -1, 1, 2, 255},
    };
    for (const Case& c : cases) {
        // Leaving first gives each case a black picture; entering the graphics screen while it is
        // in use would keep the points of the case before.
        enter_text_screen();
        const ScreenModel& model = graphics();
        plot_point(c.x, c.y, c.colour);
        const double x = static_cast<double>(c.x), y = static_cast<double>(c.y);
        if (c.drawn_x < 0) {
            EXPECT_EQ(points_not_zero(model), 0) << x << ", " << y;
        } else {
            EXPECT_EQ(model.point(c.drawn_x, c.drawn_y), c.index) << x << ", " << y;
            EXPECT_EQ(points_not_zero(model), 1) << x << ", " << y;
        }
    }
}

TEST_F(DisplayTest, PlotFailsBeyondThirtyTwoBitsAndOnTheTextScreen) {
    EXPECT_EQ(raised_by([] { plot_point(0, 0, 1); }), ErrorNumber::illegal_function_call);
    const ScreenModel& model = graphics();
    // 3E9 is beyond the 32-bit limit of 2147483647, so it raises overflow where 65636 merely
    // wraps.
    EXPECT_EQ(raised_by([] { plot_point(3E9L, 0, 1); }), ErrorNumber::overflow);
    EXPECT_EQ(raised_by([] { plot_point(0, -3E9L, 1); }), ErrorNumber::overflow);
    EXPECT_EQ(points_not_zero(model), 0);
}

TEST_F(DisplayTest, PaletteValuesAreCheckedAndEntryNumbersCutToEightBits) {
    const ScreenModel& model = graphics();
    struct Case {
        std::int16_t entry;
        std::int32_t value;
        int changed_entry;  // -1: nothing changes
        PaletteColour colour;
    };
    // The entry number keeps its low 8 bits: 256 means entry 0, -1 means 255 and 300 means 44. The
    // value -1 is accepted but leaves the palette as it is.
    const Case cases[] = {
        {1, palette_value(63, 63, 63), 1, {63, 63, 63}},
        {2, palette_value(3, 2, 1), 2, {3, 2, 1}},
        {256, palette_value(10, 20, 30), 0, {10, 20, 30}},
        {-1, palette_value(1, 1, 1), 255, {1, 1, 1}},
        {300, palette_value(0, 63, 0), 44, {0, 63, 0}},
        {3, -1, -1, {}},
    };
    for (const Case& c : cases) {
        // The whole palette is copied and compared, so a change to any entry other than the
        // expected one fails too.
        std::array<PaletteColour, palette_entries> before = model.palette();
        set_palette_entry(c.entry, c.value);
        if (c.changed_entry >= 0) before[c.changed_entry] = c.colour;
        EXPECT_EQ(model.palette(), before) << "entry " << c.entry << " value " << c.value;
    }
    // A component may be at most 63 and the top byte must be 0. Of the negative values only -1 is
    // let through, so -2 is refused.
    const std::int32_t refused[] = {64,
                                    palette_value(0, 64, 0),
                                    palette_value(0, 0, 64),
                                    0x40,
                                    0x80,
                                    0x01000000,
                                    -2,
                                    static_cast<std::int32_t>(0x80000000u)};
    for (std::int32_t value : refused) {
        std::array<PaletteColour, palette_entries> before = model.palette();
        EXPECT_EQ(raised_by([&] { set_palette_entry(4, value); }),
                  ErrorNumber::illegal_function_call)
            << value;
        EXPECT_EQ(model.palette(), before) << value;
    }
}

TEST_F(DisplayTest, PaletteChangeRecoloursDrawnPointsWithoutTouchingThem) {
    const ScreenModel& model = graphics();
    plot_point(10, 10, 77);
    // The count at this moment serves as a time mark: the palette change must come after it, and
    // the cell must still carry it.
    const ChangeCount drawn = model.change_count();
    set_palette_entry(77, palette_value(1, 2, 3));
    EXPECT_EQ(model.point(10, 10), 77);
    EXPECT_EQ(model.palette_entry(77), (PaletteColour{1, 2, 3}));
    EXPECT_GT(model.palette_entry_changed_at(77), drawn);
    // Point (10, 10) lies in the cell of row 2, column 2, as 10 / 8 + 1 = 2. A new palette colour
    // does not mark the cells drawn in it as changed.
    EXPECT_EQ(model.cell_changed_at(2, 2), drawn);
}

TEST_F(DisplayTest, CursorIsCheckedAgainstTheScreenInUse) {
    struct Case {
        std::optional<std::int16_t> row, column;
        bool accepted;
    };
    // The graphics screen has 25 rows of 40 columns, counted from 1. A missing row or column keeps
    // the present one.
    const Case graphics_cases[] = {
        {25, 40, true},          {1, 1, true},    {0, 1, false},
        {26, 1, false},          {1, 0, false},   {1, 41, false},
        {-1, 1, false},          {300, 1, false}, {7, std::nullopt, true},
        {std::nullopt, 9, true},
    };
    graphics();
    place_cursor(3, 5);
    for (const Case& c : graphics_cases) {
        TextPosition before = console_position();
        if (c.accepted) {
            place_cursor(c.row, c.column);
            EXPECT_EQ(console_position(),
                      (TextPosition{c.row.value_or(before.row), c.column.value_or(before.column)}));
        } else {
            EXPECT_EQ(raised_by([&] { place_cursor(c.row, c.column); }),
                      ErrorNumber::illegal_function_call);
            // A refused placement must not move the cursor, not even in the coordinate that was
            // valid.
            EXPECT_EQ(console_position(), before);
        }
    }
    enter_text_screen();
    // The text screen has 40 columns after the graphics screen, so a new console is installed to
    // have 80 again.
    console_ = &use_memory_console(80, 25);
    place_cursor(25, 80);
    EXPECT_EQ(console_position(), (TextPosition{25, 80}));
    EXPECT_EQ(raised_by([] { place_cursor(1, 81); }), ErrorNumber::illegal_function_call);
}

TEST_F(DisplayTest, OnATerminalSmallerThan80By25EveryPlacementOfThatScreenIsValid) {
    struct Case {
        int columns, rows;
        std::int16_t row, column;
        TextPosition placed;
    };
    // A row the terminal lacks is the one above the last row of its text
    // window; a column it lacks is its last.
    const Case cases[] = {
        {80, 8, 10, 1, {6, 1}}, {80, 8, 25, 80, {6, 80}},      {80, 8, 8, 3, {8, 3}},
        {20, 5, 10, 1, {3, 1}}, {20, 5, 5, 80, {5, 20}},       {20, 5, 4, 21, {4, 20}},
        {80, 2, 10, 1, {1, 1}}, {100, 30, 30, 100, {30, 100}},
    };
    // On 8 rows the window is rows 1 to 7, so row 10 becomes 6, while row 8 exists and is used as
    // given. On 2 rows the window is row 1 alone, and row 10 becomes 1.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.columns) + "x" + std::to_string(c.rows));
        console_ = &use_memory_console(c.columns, c.rows);
        place_cursor(c.row, c.column);
        EXPECT_EQ(console_position(), c.placed);
        EXPECT_EQ(raised_by([&] {
                      // The limit is the larger of 25 and the terminal's own rows: row 26 is
                      // refused on 8 rows, row 31 on 30. Columns follow the same rule with 80.
                      place_cursor(static_cast<std::int16_t>(std::max(25, c.rows) + 1), 1);
                  }),
                  ErrorNumber::illegal_function_call);
        EXPECT_EQ(raised_by([&] {
                      place_cursor(1, static_cast<std::int16_t>(std::max(80, c.columns) + 1));
                  }),
                  ErrorNumber::illegal_function_call);
        EXPECT_EQ(raised_by([] { place_cursor(0, 1); }), ErrorNumber::illegal_function_call);
    }
}

// The glyph of `code` in index 15 on 0 fills the cell.
void expect_glyph_in_cell(const ScreenModel& model, int row, int column, std::uint8_t code) {
    const GlyphRows& glyph = glyph_of(code);
    for (int dy = 0; dy < 8; ++dy) {
        for (int dx = 0; dx < 8; ++dx) {
            // The highest bit of a glyph row is its leftmost point.
            const std::uint8_t expected = (glyph[dy] & (0x80 >> dx)) != 0 ? 15 : 0;
            // Rows and columns count from 1 and points from 0, so row 3, column 2 covers x 8 to 15
            // and y 16 to 23. A failed ASSERT leaves only this helper; the calling test goes on.
            ASSERT_EQ(model.point((column - 1) * 8 + dx, (row - 1) * 8 + dy), expected)
                << "row " << row << " column " << column << " point " << dx << "," << dy;
        }
    }
    EXPECT_EQ(model.cell_character(row, column), code);
}

TEST_F(DisplayTest, ConsoleTextIsDrawnOnThePictureAndWrapsAfterFortyCharacters) {
    const ScreenModel& model = graphics();
    // A line through the row to be written: characters must replace it with their background of 0,
    // not be laid over it.
    for (int x = 0; x < 320; ++x) plot_point(x, 20, 9);  // under row 3
    place_cursor(3, 1);
    const std::string forty = "0123456789ABCDEFGHIJabcdefghij!#$%&()*+,";
    print_text(forty, LineEnd::no);
    for (int column = 1; column <= 40; ++column)
        expect_glyph_in_cell(model, 3, column, forty[column - 1]);
    EXPECT_EQ(console_position(), (TextPosition{3, 41}));
    // The full row still owes its wrap, so this line end goes to row 4 and leaves no empty row
    // between.
    print_text("", LineEnd::yes);
    EXPECT_EQ(console_position(), (TextPosition{4, 1}));

    place_cursor(5, 1);
    write_console_text(forty + "Z");
    expect_glyph_in_cell(model, 6, 1, 'Z');
    EXPECT_EQ(console_position(), (TextPosition{6, 2}));
    // Nothing reached the text screen meanwhile.
    EXPECT_EQ(console_->row(1), std::string(80, '.'));
}

TEST_F(DisplayTest, LineEndOnRowsTwentyFourAndTwentyFiveScrollsTheWindowByEightPoints) {
    for (int from_row : {24, 25}) {
        enter_text_screen();
        const ScreenModel& model = graphics();
        for (int y = 0; y < 200; ++y) {
            // Each line has its own index, from 1 to 200 and never 0, so a shift by the wrong
            // number of lines or a missed clearing shows.
            for (int x = 0; x < 320; x += 7) plot_point(x, y, static_cast<std::int16_t>(y + 1));
        }
        place_cursor(1, 1);
        write_console_char('Q');
        // A copy, because the scroll moves the points in place.
        std::vector<std::uint8_t> before(model.points(), model.points() + 320 * 200);
        place_cursor(static_cast<std::int16_t>(from_row), 5);
        end_console_line();
        EXPECT_EQ(console_position(), (TextPosition{24, 1}));
        for (int y = 0; y < 200; ++y) {
            for (int x = 0; x < 320; ++x) {
                // The window is 24 rows of 8 points, y 0 to 191. Lines up to 183 take what was 8
                // lower, the last 8 are cleared, and row 25 from y 192 on stays.
                std::uint8_t expected = y < 184   ? before[(y + 8) * 320 + x]
                                        : y < 192 ? 0
                                                  : before[y * 320 + x];
                ASSERT_EQ(model.point(x, y), expected)
                    << "from row " << from_row << " at " << x << "," << y;
            }
        }
        EXPECT_FALSE(model.cell_character(1, 1).has_value());  // row 2's picture moved there
        EXPECT_EQ(model.cell_character(24, 1), ' ');
    }
}

TEST_F(DisplayTest, PlottingIntoACellEndsItsCharacter) {
    const ScreenModel& model = graphics();
    place_cursor(2, 3);
    write_console_char('A');
    ASSERT_EQ(model.cell_character(2, 3), 'A');
    const ChangeCount written = model.cell_changed_at(2, 3);
    plot_point(16, 8, 0);  // the glyph's background already: nothing changes
    EXPECT_EQ(model.cell_character(2, 3), 'A');
    EXPECT_EQ(model.cell_changed_at(2, 3), written);
    // Point (17, 9) lies in the cell of row 2, column 3, which covers x 16 to 23 and y 8 to 15.
    // Changing it means the cell no longer shows a character, while the cell beside it keeps its
    // blank.
    plot_point(17, 9, 200);
    EXPECT_FALSE(model.cell_character(2, 3).has_value());
    EXPECT_GT(model.cell_changed_at(2, 3), written);
    EXPECT_EQ(model.cell_character(2, 4), ' ');
}

TEST_F(DisplayTest, TextScreenSwitchesFollowTheRules) {
    print_text("kept", LineEnd::no);
    // Entering the text screen while it is already in use keeps its text and its 80 columns.
    enter_text_screen();
    EXPECT_EQ(console_->row(1).substr(0, 4), "kept");
    EXPECT_EQ(console_columns(), 80);

    graphics();
    print_text("on the picture", LineEnd::no);
    enter_text_screen();
    EXPECT_EQ(graphics_screen_model(), nullptr);
    // Spaces, not dots: coming back from the graphics screen clears the text screen, and nothing
    // printed on the picture is carried over.
    EXPECT_EQ(console_->row(1), std::string(80, ' '));
    EXPECT_EQ(console_columns(), 40);
    EXPECT_EQ(console_position(), (TextPosition{1, 1}));
    print_text("forty", LineEnd::no);
    EXPECT_EQ(console_->row(1).substr(0, 5), "forty");

    // The 40 columns left by the graphics screen differ from the start, so restoring brings back
    // 80 and clears the text.
    restore_start_screen();
    EXPECT_EQ(console_columns(), 80);
    EXPECT_EQ(console_->row(1), std::string(80, ' '));
}

TEST_F(DisplayTest, RestoreLeavesAStartUpScreenAlone) {
    print_text("stays", LineEnd::no);
    place_cursor(10, 10);
    // No screen was switched, so there is nothing to undo and both text and cursor must stay.
    restore_start_screen();
    EXPECT_EQ(console_->row(1).substr(0, 5), "stays");
    EXPECT_EQ(console_position(), (TextPosition{10, 10}));
}

TEST_F(DisplayTest, RestoreFromTheGraphicsScreenGoesBackToTheStartUpScreen) {
    graphics();
    restore_start_screen();
    EXPECT_EQ(graphics_screen_model(), nullptr);
    EXPECT_EQ(console_columns(), 80);
    EXPECT_EQ(console_position(), (TextPosition{1, 1}));
}

TEST_F(DisplayTest, UnknownDisplayNameIsRefusedWithAReason) {
    setenv("ZORVANIK_DISPLAY", "vga", 1);
    // Capturing has to begin before the call that fails, as the reason is written to stderr during
    // it.
    testing::internal::CaptureStderr();
    EXPECT_EQ(raised_by([] { enter_graphics_screen(); }), ErrorNumber::illegal_function_call);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "display: unknown ZORVANIK_DISPLAY value \"vga\" (window, terminal or headless)\n");
    // The failed start leaves the text screen in use, still with 80 columns.
    EXPECT_EQ(graphics_screen_model(), nullptr);
    EXPECT_EQ(console_columns(), 80);
}

TEST_F(DisplayTest, EveryPrintableCharacterHasItsOwnGlyph) {
    // The set starts with the blank glyph, so an insertion fails for a character drawn blank as
    // well as for one drawn like an earlier one.
    std::set<GlyphRows> seen{glyph_of(' ')};
    for (int code = 33; code < 127; ++code) {
        EXPECT_TRUE(seen.insert(glyph_of(static_cast<std::uint8_t>(code))).second)
            << "code " << code << " is blank or drawn like another";
    }
}

}  // namespace
