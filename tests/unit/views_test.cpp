#include "zorvanik/views.h"

#include <optional>
#include <string>
#include <vector>

#include "support/inspector_fixture.h"

namespace {

using Views = InspectorFixture;

// Byte k (from 0) of the file is k modulo 251 plus 1: never 0, so every
// point a view draws differs from the cleared screen.
std::string numbered_bytes(int count) {
    std::string bytes;
    for (int k = 0; k < count; ++k) bytes += static_cast<char>(k % 251 + 1);
    return bytes;
}

int byte_number(int point_value) { return point_value - 1; }

TEST_F(Views, FractionalWidthIsRoundedUpAndColumnsRightOfTheScreenAreReadAndDropped) {
    struct Case {
        float width;
        int per_row;
    };
    for (const Case c :
         {Case{100.5F, 101}, Case{400, 400}, Case{1, 1}, Case{0.5F, 1}, Case{-5, 1}}) {
        SCOPED_TRACE(c.width);
        open_data(numbered_bytes(100000));
        inspector.width = c.width;
        inspector.header = 7;
        draw_linear_view();
        // Row 1 starts with the byte after a whole row of per_row bytes.
        EXPECT_EQ(byte_number(screen().point(0, 1)), (7 + c.per_row) % 251);
        EXPECT_EQ(byte_number(screen().point(0, 199)), (7 + 199 * c.per_row) % 251);
        if (c.per_row < 320) {
            EXPECT_EQ(screen().point(c.per_row, 0), 0);
        }
        enter_text_screen();
        close_file();
    }
}

// The linear view in whole numbers must give what the rules give step by
// step: every point (also those an earlier picture left), the status lines
// and the errors, on a screen that an earlier, narrower picture covers.
TEST_F(Views, WholeNumberViewGivesWhatTheRulesGiveStepByStep) {
    struct Case {
        int file_bytes;
        float header;
        float width;
    };
    const Case cases[] = {
        {70000, 0, 320},     {70000, 7, 100.5F},     {1000, 0, 320},   {5000, 3, 0},
        {5000, 3, -5},       {5000, 0, 1},           {5000, 0, 0.5F},  {5000, 0, 1.0001F},
        {70000, 0, 65636},   {70000, 0, 16777216},   {70000, 0, 3E7F}, {70000, 2.5F, 320},
        {70000, 69999, 320}, {70000, 70000, 12},     {5000, -3, 320},  {0, 0, 320},
        {70000, 1E9F, 320},  {70000, 16777215, 320},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.file_bytes << " bytes, header " << c.header << ", width " << c.width);
        struct Outcome {
            std::vector<std::uint8_t> points;
            std::string status_rows;
            std::optional<ErrorNumber> error;
        };
        auto draw = [&](ViewArithmetic arithmetic) {
            open_data(numbered_bytes(c.file_bytes));
            for (int x = 0; x < 320; x += 3) plot_point(x, x % 200, 77);
            inspector.header = 0;
            inspector.width = 7;
            draw_linear_view(ViewArithmetic::by_the_rules);
            inspector.header = c.header;
            inspector.width = c.width;
            Outcome outcome;
            outcome.error = error_of([&] { draw_linear_view(arithmetic); });
            outcome.points.assign(screen().points(), screen().points() + 320 * 200);
            for (int row = 19; row <= 22; ++row) outcome.status_rows += text_at(row, 1, 40) + "\n";
            enter_text_screen();
            close_file();
            return outcome;
        };
        const Outcome by_rules = draw(ViewArithmetic::by_the_rules);
        const Outcome whole = draw(ViewArithmetic::whole_where_exact);
        EXPECT_EQ(whole.error, by_rules.error);
        EXPECT_EQ(whole.status_rows, by_rules.status_rows);
        EXPECT_TRUE(whole.points == by_rules.points);
    }
}

TEST_F(Views, LinearViewStopsAtTheEndOfTheFileAndLeavesTheRest) {
    open_data(numbered_bytes(1000));
    inspector.width = 320;
    draw_linear_view();
    // Bytes 1 to 1,000: three rows and 40 points of the fourth.
    EXPECT_NE(screen().point(39, 3), 0);
    EXPECT_EQ(screen().point(40, 3), 0);
    EXPECT_EQ(screen().point(0, 4), 0);
}

TEST_F(Views, TileViewPutsOneTileOnARowForWidthsUpToEight) {
    open_data(numbered_bytes(4000));
    inspector.width = 8;
    draw_tile_view();
    // Tile 1 lies under tile 0; bytes 64 to 71 are its top row.
    EXPECT_EQ(byte_number(screen().point(0, 8)), 64);
    EXPECT_EQ(byte_number(screen().point(7, 15)), 127);
    EXPECT_EQ(screen().point(8, 0), 0);
    // 25 rows of tiles, the last at pixel row 192.
    EXPECT_EQ(byte_number(screen().point(0, 192)), (24 * 64) % 251);
}

TEST_F(Views, StatusLinesSitAtColumn20AndALongNumberStartsOnTheNextRow) {
    open_data("");
    inspector.palette_location = 16777216;
    inspector.header = 0;
    inspector.width = 320;
    draw_linear_view();
    EXPECT_EQ(text_at(19, 20, 28), "Pallete: ");
    // The 14 characters of 1.677722E+07 do not fit in the 13 cells left,
    // so they start row 20, whose label comes after them.
    EXPECT_EQ(text_at(20, 1, 30), std::string(" 1.677722E+07 ") + "     " + "Header : 0 ");
    EXPECT_EQ(text_at(21, 20, 32), "Width  : 320 ");
}

}  // namespace
