#include "display/backends/terminal_sixel.h"

#include <gtest/gtest.h>

namespace {

std::size_t count_of(const std::string& text, const std::string& part) {
    std::size_t count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

TEST(TerminalSixel, PixelsAreSentInBandsOfSixWithTheColoursOfThePalette) {
    ScreenModel model;
    model.set_point(0, 0, 1);
    model.set_point(1, 0, 2);
    TerminalSixel sixel;
    ASSERT_TRUE(sixel.set_terminal_size(40, 14, 8, 16));
    ASSERT_EQ(sixel.factor(), 1);
    std::string out;
    sixel.encode(model, 0, 4, 0, 7, out);
    // Entry 1 is (0, 0, 42), 67 percent; each band lists its entries, the
    // bits of six rows per column, the lowest bit on top.
    EXPECT_EQ(out,
              "\x1bP0;1;0q\"1;1;4;7#0;2;0;0;0#1;2;0;0;67#2;2;0;67;0"
              "#0}}~~$#1@$#2?@-#0!4@\x1b\\");
}

TEST(TerminalSixel, TheScreenFitsByAWholeFactorClearOfTheLastRow) {
    TerminalSixel sixel;
    EXPECT_TRUE(sixel.set_terminal_size(80, 30, 8, 16));
    EXPECT_EQ(sixel.factor(), 2);
    EXPECT_FALSE(sixel.set_terminal_size(80, 13, 8, 16)) << "12 rows of 16 pixels are 192";
    EXPECT_FALSE(sixel.set_terminal_size(39, 30, 8, 16));
    EXPECT_FALSE(sixel.set_terminal_size(80, 30, 0, 0));
}

TEST(TerminalSixel, OnlyTheStripsUnderChangedPointsAreSentAgain) {
    ScreenModel model;
    TerminalSixel sixel;
    ASSERT_TRUE(sixel.set_terminal_size(80, 30, 8, 16));
    std::string out;
    sixel.present(model, out, 1 << 30);
    EXPECT_EQ(out.substr(0, 8), "\x1b[0m\x1b[2J");
    EXPECT_EQ(count_of(out, "\x1bP"), 25u) << "400 pixels in rows of 16";

    out.clear();
    sixel.present(model, out, 1 << 30);
    EXPECT_EQ(out, "");

    // The point's cell of 16 by 16 pixels lies in strip 18, columns 24 and
    // 25; the image starts on row 3.
    model.set_point(100, 150, 9);
    sixel.present(model, out, 1 << 30);
    EXPECT_EQ(count_of(out, "\x1bP"), 1u);
    EXPECT_EQ(out.substr(0, 26), "\x1b[21;25H\x1bP0;1;0q\"1;1;16;16") << out;

    out.clear();
    model.set_palette_entry(9, {1, 2, 3});
    sixel.present(model, out, 1 << 30);
    EXPECT_EQ(count_of(out, "\x1bP"), 25u) << "a new colour shows only where it is drawn again";

    out.clear();
    model.set_palette_entry(9, {4, 5, 6});
    sixel.present(model, out, 1000);
    EXPECT_TRUE(sixel.pending());
    EXPECT_LT(count_of(out, "\x1bP"), 25u);
}

TEST(TerminalSixel, StatusTextThatThePaletteHidesGoesAsAWhiteOnBlackImageOverItsStrip) {
    const GlyphRows bar{0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80};
    ScreenModel model;
    model.draw_cell(19, 20, bar, '|');
    model.draw_cell(19, 21, bar, '|');
    model.set_point(0, 150, 15);  // a point of the picture in the text's strip
    TerminalSixel sixel;
    // Factor 1, cells of 8 by 8 pixels: text row 19 is strip 18 and the
    // image begins on row 3, column 1.
    ASSERT_TRUE(sixel.set_terminal_size(40, 30, 8, 8));
    ASSERT_EQ(sixel.factor(), 1);

    // Readable as drawn (entry 15 white, entry 0 black): one image a strip.
    std::string out;
    sixel.present(model, out, 1 << 30);
    EXPECT_EQ(count_of(out, "\x1bP"), 25u);

    // Dark green on black, as the sample's palette: the strip of the text
    // goes again, its picture without the text's cells, then the text.
    model.set_palette_entry(15, {0, 20, 0});
    out.clear();
    sixel.present(model, out, 1 << 30);
    EXPECT_EQ(count_of(out, "\x1bP"), 26u);
    const std::size_t strip = out.find("\x1b[21;1H");
    ASSERT_NE(strip, std::string::npos) << out;
    const std::size_t text = out.find("\x1b[21;1H", strip + 1);
    ASSERT_NE(text, std::string::npos);
    const std::string picture_image = out.substr(strip, text - strip);
    const std::string text_image = out.substr(text, out.find("\x1b\\", text) + 2 - text);
    // The picture's point at (0, 150) keeps entry 15's own colour; the
    // text's cells, x 152 to 167, are left out.
    EXPECT_EQ(picture_image,
              "\x1b[21;1H\x1bP0;1;0q\"1;1;320;8#0;2;0;0;0#15;2;0;32;0"
              "#0!152~!16?!152~-#0A!151B!16?!152B$#15@\x1b\\");
    // The text image: the two bars white at x 152 and 160, the rest of the
    // cells black, nothing else.
    EXPECT_EQ(text_image,
              "\x1b[21;1H\x1bP0;1;0q\"1;1;320;8#0;2;0;0;0#1;2;100;100;100"
              "#0!153?!7~?!7~$#1!152?~!7?~-#0!153?!7B?!7B$#1!152?B!7?B\x1b\\");

    // Back to a readable palette: one image again.
    model.set_palette_entry(15, {63, 63, 63});
    out.clear();
    sixel.present(model, out, 1 << 30);
    EXPECT_EQ(count_of(out, "\x1bP"), 25u);
}

}  // namespace
