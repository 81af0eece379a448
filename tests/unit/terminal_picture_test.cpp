/*
 * Checks the picture drawn with half blocks, two points to a cell, on terminals that show no
 * images. Small pictures are compared byte by byte; larger ones are fed to `TerminalScreen`, a
 * model of a terminal that keeps cells, cursor and colours, and are compared by what it shows. A
 * `TerminalPicture` gets its size first and then remembers what it sent, so each later present
 * holds just the changes. Output must therefore reach the same screen in order and without gaps.
 */
#include "display/backends/terminal_picture.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace {

// What a terminal shows after our bytes: enough of one to follow the
// cursor moves, colours and characters that the picture sends.
class TerminalScreen {
  public:
    // Colours are kept as text, "r,g,b" or "default", so that the terminal's own colour differs
    // from black.
    struct Cell {
        std::string glyph = " ";
        std::string foreground = "default";
        std::string background = "default";
        friend bool operator==(const Cell&, const Cell&) = default;
    };

    TerminalScreen(int columns, int rows)
        : columns_(columns), rows_(rows), cells_(columns * rows) {}

    // Cursor and colours stay between calls, so one screen can take the output of several
    // presents. An unknown sequence or a write outside the screen fails the test and ends the
    // call.
    void show(const std::string& bytes) {
        std::size_t at = 0;
        while (at < bytes.size()) {
            if (bytes[at] == '\x1b') {
                ASSERT_EQ(bytes[at + 1], '[') << at;
                // Parameters are digits and semicolons, so the first of these letters is the one
                // that ends the sequence.
                std::size_t end = bytes.find_first_of("HCmJ", at + 2);
                ASSERT_NE(end, std::string::npos);
                apply(bytes.substr(at + 2, end - at - 2), bytes[end]);
                at = end + 1;
                continue;
            }
            std::size_t length = 1;
            // The lead byte tells the length of a UTF-8 character: the half block starts with E2
            // and has 3 bytes. Without the cast to unsigned, a signed char would be negative here
            // and count as 1 byte.
            auto lead = static_cast<unsigned char>(bytes[at]);
            if (lead >= 0xF0)
                length = 4;
            else if (lead >= 0xE0)
                length = 3;
            else if (lead >= 0xC0)
                length = 2;
            ASSERT_GE(column_, 1);
            ASSERT_LE(column_, columns_) << "written past the right edge";
            ASSERT_GE(row_, 1);
            ASSERT_LE(row_, rows_);
            cells_[(row_ - 1) * columns_ + column_ - 1] = {bytes.substr(at, length), foreground_,
                                                           background_};
            // After the last column the cursor stays there instead of wrapping, so a picture that
            // counts on a wrap overwrites that cell and shows wrongly.
            if (column_ < columns_) ++column_;
            at += length;
        }
    }

    // Columns and rows count from 1, as in the escape sequences.
    const Cell& at(int column, int row) const { return cells_[(row - 1) * columns_ + column - 1]; }
    // The glyphs of a row from `column` on, `count` of them.
    std::string text(int column, int row, int count) const {
        std::string shown;
        for (int c = column; c < column + count; ++c) shown += at(c, row).glyph;
        return shown;
    }
    friend bool operator==(const TerminalScreen&, const TerminalScreen&) = default;

  private:
    void apply(const std::string& parameters, char final) {
        std::vector<std::string> parts;
        std::size_t start = 0;
        for (;;) {
            std::size_t semicolon = parameters.find(';', start);
            // Without a further semicolon the length runs past the end and substr stops there.
            // Empty parameters give one empty part, not none.
            parts.push_back(parameters.substr(start, semicolon - start));
            if (semicolon == std::string::npos) break;
            start = semicolon + 1;
        }
        // A missing or empty parameter takes the fallback: "\x1b[C" moves one column and "\x1b[H"
        // goes to the top left.
        auto number = [&](std::size_t i, int fallback) {
            return i < parts.size() && !parts[i].empty() ? std::stoi(parts[i]) : fallback;
        };
        switch (final) {
            case 'H':
                row_ = number(0, 1);
                column_ = number(1, 1);
                break;
            case 'C':
                column_ = std::min(columns_, column_ + number(0, 1));
                break;
            case 'J':
                ASSERT_EQ(parameters, "2");
                // Clearing fills with the colours in force, so a picture that clears without a
                // reset first would leave its last background everywhere.
                for (Cell& cell : cells_) cell = Cell{" ", foreground_, background_};
                break;
            case 'm':
                for (std::size_t i = 0; i < parts.size(); ++i) {
                    if (parts[i] == "0" || parts[i].empty()) {
                        foreground_ = background_ = "default";
                    } else if (parts[i] == "49") {
                        background_ = "default";
                    } else if ((parts[i] == "38" || parts[i] == "48") && i + 4 < parts.size() &&
                               parts[i + 1] == "2") {
                        std::string colour = parts[i + 2] + "," + parts[i + 3] + "," + parts[i + 4];
                        (parts[i] == "38" ? foreground_ : background_) = colour;
                        // A colour such as 38;2;255;0;0 takes five parts; the loop's own step is
                        // the fifth.
                        i += 4;
                    } else {
                        FAIL() << "unexpected colour " << parameters;
                    }
                }
                break;
        }
    }

    int columns_;
    int rows_;
    std::vector<Cell> cells_;
    int column_ = 1;
    int row_ = 1;
    std::string foreground_ = "default";
    std::string background_ = "default";
};

// x1 and y1 are the first column and row left out.
void fill(ScreenModel& model, int x0, int y0, int x1, int y1, std::uint8_t index) {
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) model.set_point(x, y, index);
}

// The default budget is large enough for the whole picture in one present.
std::string present(TerminalPicture& picture, const ScreenModel& model,
                    std::size_t budget = 1 << 30) {
    std::string out;
    picture.present(model, out, budget);
    return out;
}

void draw_text(ScreenModel& model, int row, int column, std::string_view text) {
    const GlyphRows glyph{0x18, 0x3C, 0x66, 0x66, 0x7E, 0x66, 0x66, 0x00};
    for (char c : text) model.draw_cell(row, column++, glyph, static_cast<std::uint8_t>(c));
}

TEST(TerminalPicture, TheScreenTakesTheLargestFactorThatFitsAndIsCentred) {
    struct Case {
        int columns, rows;
        int width, height, left, top;
    };
    // A cell is two points high, so 24 rows hold 48. 320 * 48 / 200 is 76.8, cut to 76, and 200 *
    // 76 / 320 is 47.5, cut to 47. From factor 1 on only whole factors count: 700 by 210 cells
    // would allow 2.1 and get 2. The sides do not fall below 1, and an odd height rounds up to
    // whole rows before centring.
    const Case cases[] = {
        {80, 24, 76, 47, 3, 1},  // the height limits: 48 points of 200
        {200, 60, 192, 120, 5, 1},   {100, 60, 100, 62, 1, 15},  // the width limits
        {320, 100, 320, 200, 1, 1},  // the whole screen, point for point
        {700, 210, 640, 400, 31, 6}, {8, 5, 8, 5, 1, 2},        {1, 1, 1, 1, 1, 1},
    };
    for (const Case& c : cases) {
        TerminalLayout layout = lay_out_picture(c.columns, c.rows);
        SCOPED_TRACE(std::to_string(c.columns) + "x" + std::to_string(c.rows));
        EXPECT_EQ(layout.width, c.width);
        EXPECT_EQ(layout.height, c.height);
        EXPECT_EQ(layout.left, c.left);
        EXPECT_EQ(layout.top, c.top);
    }
}

// On 8 by 5 cells the screen is 8 by 5 drawn points, each the average of
// 40 by 40 points, on rows 2 to 4: two points per cell and the last row's
// lower half left to the terminal.
TEST(TerminalPicture, APresentSendsHalfBlocksInTheAverageColoursOfThePoints) {
    ScreenModel model;
    fill(model, 0, 0, 320, 40, 1);      // blue (0, 0, 42): 170 as a byte
    fill(model, 0, 0, 20, 40, 15);      // half of the first drawn point white
    fill(model, 280, 80, 320, 120, 4);  // red (42, 0, 0) in the last column, drawn rows 2
    TerminalPicture picture;
    picture.set_terminal_size(8, 5);
    const std::string half = "\xE2\x96\x80";
    std::string expected = "\x1b[0m\x1b[2J\x1b[2;1H";
    // Half white and half blue (0, 0, 170) average 127.5, 127.5 and 212.5, which round up to 128,
    // 128 and 213. The lower half is the black row below.
    expected += "\x1b[38;2;128;128;213;48;2;0;0;0m" + half;
    // The background stays black, so only the foreground changes, once for the seven cells.
    expected += "\x1b[38;2;0;0;170m" + half + half + half + half + half + half + half;
    // Where both halves are black a blank shows the background in force. The eighth cell has red
    // above black.
    expected += "\x1b[3;1H       \x1b[38;2;170;0;0m" + half;
    // The fifth drawn row is the last, so the lower halves take the terminal's own background, 49.
    expected +=
        "\x1b[4;1H\x1b[38;2;0;0;0;49m" + half + half + half + half + half + half + half + half;
    EXPECT_EQ(present(picture, model), expected);
}

TEST(TerminalPicture, OnlyChangedCellsAreSentAgain) {
    ScreenModel model;
    fill(model, 0, 0, 320, 200, 2);
    TerminalPicture picture;
    picture.set_terminal_size(8, 5);
    present(picture, model);
    EXPECT_EQ(present(picture, model), "") << "the same screen again";

    // A changed point in a colour that looks the same changes no cell.
    model.set_palette_entry(200, model.palette_entry(2));
    // The model has changed but the average colours have not; the cells are compared by what they
    // would show.
    model.set_point(5, 5, 200);
    EXPECT_EQ(present(picture, model), "");

    // One point changes one drawn point, a sixteen-hundredth of it.
    fill(model, 300, 190, 320, 200, 15);
    // Green (0, 170, 0) with an eighth of white, in the last cell only.
    EXPECT_EQ(present(picture, model), "\x1b[4;8H\x1b[38;2;32;181;32m\xE2\x96\x80");
}

TEST(TerminalPicture, APaletteChangeSendsTheCellsThatShowTheEntry) {
    ScreenModel model;
    fill(model, 0, 0, 40, 200, 7);  // the first drawn column
    TerminalPicture picture;
    picture.set_terminal_size(8, 5);
    present(picture, model);
    model.set_palette_entry(7, {63, 0, 0});
    model.set_palette_entry(9, {0, 63, 0});  // shown nowhere
    // In rows 2 and 3 both halves show the entry, so blanks in its background colour do, and the
    // second needs no colour again. Row 4 has picture in its upper half alone, which takes the
    // colour as foreground.
    EXPECT_EQ(present(picture, model),
              "\x1b[2;1H\x1b[48;2;255;0;0m \x1b[3;1H \x1b[4;1H\x1b[38;2;255;0;0;49m\xE2\x96\x80");
}

TEST(TerminalPicture, TheTextLayerShowsAsTextWhereItLiesOnThePicture) {
    ScreenModel model;
    fill(model, 0, 0, 320, 200, 1);
    draw_text(model, 19, 20, "Pallete: 1 ");
    draw_text(model, 20, 20, "Header : 4096 ");
    draw_text(model, 21, 20, "Width  : 320 ");
    TerminalPicture picture;
    picture.set_terminal_size(80, 24);
    TerminalScreen screen(80, 24);
    screen.show(present(picture, model));
    // Text row r lies around terminal row 1 + (8r - 4) * 47 / 400, text
    // column c from terminal column 3 + 8 (c - 1) * 76 / 320.
    EXPECT_EQ(screen.text(39, 18, 10), "Pallete: 1");
    // For text row 20 the formula gives 1 + 156 * 47 / 400 = 19.3, so row 19, and for column 20 it
    // gives 3 + 152 * 76 / 320 = 39.1, so column 39. The characters then stand in neighbouring
    // cells, closer than on the screen.
    EXPECT_EQ(screen.text(39, 19, 13), "Header : 4096");
    EXPECT_EQ(screen.text(39, 20, 12), "Width  : 320");
    EXPECT_EQ(screen.at(39, 18).foreground, "255,255,255");
    EXPECT_EQ(screen.at(39, 18).background, "0,0,0");
    // The rest of the cells under the text are blank, the picture around.
    EXPECT_EQ(screen.text(49, 18, 11), std::string(11, ' '));
    // The 11 characters are 88 points wide, about 21 cells from column 39 on, so column 70 lies in
    // the picture.
    EXPECT_EQ(screen.at(70, 18).background, "0,0,170");
    EXPECT_EQ(screen.at(38, 18).background, "0,0,170");
    EXPECT_EQ(screen.at(39, 17).background, "0,0,170");

    // A point plotted into a cell ends its character: the text breaks there.
    model.set_point(8 * 19 + 3, 8 * 20 + 3, 1);
    screen.show(present(picture, model));
    EXPECT_NE(screen.text(39, 20, 1), "W");
    // The rest becomes a text of its own and starts at its own place: "i" is at point 160, and 3 +
    // 160 * 76 / 320 is column 41. The text before the change ran on from the "W" in column 39.
    EXPECT_EQ(screen.text(41, 20, 11), "idth  : 320");
}

TEST(TerminalPicture, TextThatThePaletteHidesIsShownInWhiteOnBlack) {
    struct Case {
        PaletteColour text;
        PaletteColour background;
        const char* foreground_shown;
        const char* background_shown;
    };
    // Entry 15 is the text and entry 0 its background. Readable colours are just scaled, 20 to 81;
    // the last pair differs in hue and still counts as unreadable.
    const Case cases[] = {
        {{63, 63, 0}, {0, 0, 20}, "255,255,0", "0,0,81"},      // readable: its own colours
        {{30, 30, 30}, {30, 30, 30}, "255,255,255", "0,0,0"},  // alike
        {{40, 10, 10}, {10, 30, 10}, "255,255,255", "0,0,0"},  // too little contrast
    };
    for (const Case& c : cases) {
        ScreenModel model;
        model.set_palette_entry(15, c.text);
        model.set_palette_entry(0, c.background);
        draw_text(model, 19, 20, "Pallete: 1 ");
        TerminalPicture picture;
        picture.set_terminal_size(80, 24);
        TerminalScreen screen(80, 24);
        screen.show(present(picture, model));
        EXPECT_EQ(screen.text(39, 18, 10), "Pallete: 1");
        EXPECT_EQ(screen.at(39, 18).foreground, c.foreground_shown);
        EXPECT_EQ(screen.at(39, 18).background, c.background_shown);
    }
}

TEST(TerminalPicture, ABoundedPresentLeavesTheRestForTheNext) {
    ScreenModel model;
    // The fixed seed gives the same noise on each run, and noise leaves hardly two neighbouring
    // cells alike, so nearly every cell brings new colours.
    std::mt19937 random(7);
    for (int y = 0; y < screen_height_px; ++y)
        for (int x = 0; x < screen_width_px; ++x)
            model.set_point(x, y, static_cast<std::uint8_t>(random()));
    TerminalPicture whole;
    whole.set_terminal_size(200, 60);
    TerminalScreen expected(200, 60);
    expected.show(present(whole, model));

    TerminalPicture bounded;
    bounded.set_terminal_size(200, 60);
    TerminalScreen screen(200, 60);
    // The picture has 192 by 60, so 11520 cells; at some 35 bytes each they need many times this
    // budget.
    const std::size_t budget = 20000;
    int presents = 0;
    do {
        std::string out = present(bounded, model, budget);
        // The cell that crosses the budget is sent whole. A cursor move of 9 bytes, a pair of
        // colours of 36 and a half block of 3 make 48, within the 64 allowed.
        EXPECT_LE(out.size(), budget + 64);
        screen.show(out);
        ++presents;
    } while (bounded.pending() && presents < 100);
    EXPECT_FALSE(bounded.pending());
    EXPECT_GT(presents, 5);
    // The comparison takes in the cursor and the colours in force as well as the cells.
    EXPECT_TRUE(screen == expected);
}

TEST(TerminalPicture, AWholeFactorRepeatsEachPoint) {
    ScreenModel model;
    model.set_point(0, 0, 15);
    model.set_point(1, 1, 4);
    TerminalPicture picture;
    picture.set_terminal_size(640, 200);
    TerminalScreen screen(640, 200);
    screen.show(present(picture, model));
    // Point (0, 0) fills the cell rows 1 of columns 1 and 2; point (1, 1)
    // the cells of row 2, columns 3 and 4.
    for (int column : {1, 2}) {
        // At factor 2 a point covers both halves of a cell, so a blank in its background colour is
        // sent and no half block.
        EXPECT_EQ(screen.at(column, 1).glyph, " ");
        EXPECT_EQ(screen.at(column, 1).background, "255,255,255");
        EXPECT_EQ(screen.at(column, 2).background, "0,0,0");
    }
    for (int column : {3, 4}) {
        EXPECT_EQ(screen.at(column, 1).background, "0,0,0");
        EXPECT_EQ(screen.at(column, 2).background, "170,0,0");
    }
    // Column 5 belongs to point (2, 1), which was not plotted, so the red must end at column 4.
    EXPECT_EQ(screen.at(5, 2).background, "0,0,0");
}

}  // namespace
