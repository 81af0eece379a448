#include "zorvanik/views.h"

#include <string>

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
    for (const Case c : {Case{100.5F, 101}, Case{400, 400}, Case{1, 1}, Case{0.5F, 1}, Case{-5, 1}}) {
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
