/*
 * Pins down the exact bytes that bring a terminal from the cells it shows to the cells wanted.
 * Each test lays out a strip of cells with `reset`, which also says what they show at first, and
 * then sends looks through a callback. Cursor place, colours in force and cells shown carry over
 * from one send to the next, so the order of the sends matters.
 */
#include "display/backends/terminal_cells.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Moves = TerminalCells::CursorMoves;
using Changes = TerminalCells::ColourChanges;

constexpr CellLook image{CellLook::Shows::image};
constexpr CellLook red_a{CellLook::Shows::character, 0xFF0000, 0x000010, 'a'};
constexpr CellLook green_b{CellLook::Shows::character, 0x00FF00, 0x000010, 'b'};

// `looks` needs an entry for each cell of the layout; the default limit is far above what these
// strips take.
std::string send(TerminalCells& cells, const std::vector<CellLook>& looks,
                 std::size_t limit = 1 << 20) {
    std::string out;
    cells.send_changes([&](int cell) { return looks[cell]; }, out, limit);
    return out;
}

TEST(TerminalCells, OnlyChangedCellsGoWithTheCursorMovesAndColourChangesOfTheForm) {
    struct Case {
        Moves moves;
        Changes changes;
        std::string skip;     // from column 6 to column 7 of row 2
        std::string colours;  // from the colours of "a" to those of "b"
    };
    const Case cases[] = {
        {Moves::forward_within_row, Changes::by_field, "\x1b[C", "\x1b[38;2;0;255;0m"},
        {Moves::to_position, Changes::whole_pair, "\x1b[2;7H", "\x1b[38;2;0;255;0;48;2;0;0;16m"},
    };
    for (const Case& c : cases) {
        TerminalCells cells(c.moves, c.changes);
        // Three cells at column 5 of row 2 on a terminal of ten columns.
        cells.reset({3, 1, 5, 2, 10}, image);
        std::string out;
        cells.clear_screen(out);
        EXPECT_EQ(out, "\x1b[0m\x1b[2J");

        // The middle cell already shows the image, so it is skipped. "a" and "b" share a
        // background: by field only the foreground goes, as a whole pair both do.
        const std::vector<CellLook> looks = {red_a, image, green_b};
        EXPECT_EQ(send(cells, looks),
                  "\x1b[2;5H\x1b[38;2;255;0;0;48;2;0;0;16ma" + c.skip + c.colours + "b");
        EXPECT_EQ(send(cells, looks), "") << "the terminal shows them already";
        // An image cell takes the terminal's own colours back once.
        EXPECT_EQ(send(cells, {image, image, image}), "\x1b[2;5H\x1b[0m " + c.skip + " ");
    }
}

TEST(TerminalCells, APointCellIsAHalfBlockOrABlankInTheLowerColour) {
    TerminalCells cells(Moves::forward_within_row, Changes::by_field);
    // The last column of the terminal: the cursor stays there unknown.
    cells.reset({2, 1, 9, 1, 10}, CellLook{});
    // The upper colour is the foreground of the half block and the lower one its background, here
    // 49 for the terminal's own.
    const CellLook two{CellLook::Shows::points, 0x010203, CellLook::terminal_background};
    const CellLook one{CellLook::Shows::points, 0x040506, 0x040506};
    EXPECT_EQ(send(cells, {two, one}), "\x1b[1;9H\x1b[38;2;1;2;3;49m\xE2\x96\x80\x1b[48;2;4;5;6m ");
    EXPECT_EQ(send(cells, {one, one}), "\x1b[1;9H ") << "the background in force already";
}

TEST(TerminalCells, ASendStopsBeforeTheCellThatFindsTheLimitReached) {
    TerminalCells cells(Moves::to_position, Changes::whole_pair);
    cells.reset({3, 1, 1, 1, 3}, image);
    std::string out;
    EXPECT_TRUE(cells.send_changes([](int) { return red_a; }, out, 1));
    // The limit is compared before a cell: at length 0 the first one goes whole, and then the
    // second finds 1 passed. The return value true says that cells are left.
    EXPECT_EQ(out, "\x1b[1;1H\x1b[38;2;255;0;0;48;2;0;0;16ma");
    out.clear();
    EXPECT_FALSE(cells.send_changes([](int) { return red_a; }, out, 1 << 20));
    // Cursor and colours still stand as the first send left them, so the two characters suffice.
    EXPECT_EQ(out, "aa");
}

}  // namespace
