/*
 * Checks the bytes that show the screen as a PNG image by the kitty graphics protocol, with the
 * text layer as real characters below or over it. The tests change a `ScreenModel`, let
 * `TerminalKitty` present it into a string, and split that string into graphics commands and the
 * rest. The payloads are joined, decoded from base64 and read back as a picture, while the rest is
 * compared as cursor moves, colours and text. A terminal size has to be set first, and what
 * earlier presents sent decides what a later one sends. The last test covers the choice of
 * terminals by their environment.
 */
#include "display/backends/terminal_kitty.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "display/snapshot.h"
#include "support/png_image.h"

namespace {

// One escape sequence of the form ESC _G keys ; payload ESC \, without its framing.
struct Command {
    std::string keys;
    std::string payload;
};

// The graphics commands in `out`, and what lies outside them.
std::vector<Command> commands_in(const std::string& out, std::string& outside) {
    std::vector<Command> commands;
    std::size_t at = 0;
    // Text before each command is added to `outside`, in order, and what follows the last one
    // after the loop. The string is appended to and not cleared, so callers pass an empty one.
    for (std::size_t start; (start = out.find("\x1b_G", at)) != std::string::npos;) {
        outside += out.substr(at, start - at);
        const std::size_t end = out.find("\x1b\\", start);
        const std::size_t semicolon = out.find(';', start);
        // Without a semicolon the position is npos, which is greater than any end found, so this
        // one comparison also covers a missing payload.
        if (end == std::string::npos || semicolon > end) {
            ADD_FAILURE() << "a command without payload or end";
            return commands;
        }
        commands.push_back({out.substr(start + 3, semicolon - start - 3),
                            out.substr(semicolon + 1, end - semicolon - 1)});
        at = end + 2;
    }
    outside += out.substr(at);
    return commands;
}

// Collects 6 bits a digit and takes a byte off the top whenever 8 are there. For "AQI=" the digits
// are 0, 16 and 8: after the second, 12 bits are held and 16 >> 4 gives 1; after the third, 1032
// >> 2 is 258, whose low byte is 2. The text must hold nothing but base64 digits and the padding
// that ends it.
std::string bytes_of_base64(const std::string& text) {
    const std::string digits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string bytes;
    unsigned group = 0;
    int bits = 0;
    for (char c : text) {
        if (c == '=') break;
        // High bits shifted out of the unsigned group belong to bytes already taken, so their loss
        // does no harm.
        group = group << 6 | static_cast<unsigned>(digits.find(c));
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            bytes += static_cast<char>(group >> bits & 0xFF);
        }
    }
    return bytes;
}

// Points in every cell, so that no cell holds a character of the text layer.
void fill_picture(ScreenModel& model) {
    for (int y = 0; y < screen_height_px; ++y) {
        for (int x = 0; x < screen_width_px; ++x) model.set_point(x, y, 1);
    }
}

// In the kitty protocol a=T transmits and displays at once, f=100 means PNG, q=2 keeps the
// terminal from replying and C=1 leaves the cursor where it is. With i and p the same each time, a
// new image replaces the one before.
const std::string placement_keys = "a=T,f=100,i=320200,p=1,q=2,C=1,";
// The z key orders image and text: 0 where no text lies over the image, -1 to put it below the
// text.
const std::string depth_key = ",z=0,";
const GlyphRows glyph{0x18, 0x3C, 0x66, 0x66, 0x7E, 0x66, 0x66, 0x00};

TEST(TerminalKitty, TheScreenGoesAsAPngInChunksOfBase64ThatGiveBackItsColours) {
    // Points in every palette entry, in no order that compresses well.
    ScreenModel model;
    // The fixed seed makes each run draw the same picture. The index comes from bits 16 to 23,
    // because the low bits of such a generator repeat after few steps.
    std::uint32_t seed = 12345;
    for (int y = 0; y < screen_height_px; ++y) {
        for (int x = 0; x < screen_width_px; ++x) {
            seed = seed * 1103515245u + 12345u;
            model.set_point(x, y, static_cast<std::uint8_t>(seed >> 16));
        }
    }
    // Three unequal channels, 4, 8 and 12 as bytes, would show an exchange of red, green and blue.
    model.set_palette_entry(7, {1, 2, 3});
    TerminalKitty kitty;
    ASSERT_TRUE(kitty.set_terminal_size(80, 24, 10, 20));
    std::string out;
    // The budget is far below the size of the image, which still goes whole: a command sequence
    // cut off halfway would leave the terminal waiting for the rest.
    kitty.present(model, out, 1000);
    EXPECT_FALSE(kitty.pending());

    std::string outside;
    const std::vector<Command> commands = commands_in(out, outside);
    // 640 by 400 pixels in 64 by 20 cells, from row 3 and column 9.
    EXPECT_EQ(outside, "\x1b[0m\x1b[2J\x1b[3;9H");
    ASSERT_GT(commands.size(), 2u);
    std::string data;
    for (std::size_t i = 0; i < commands.size(); ++i) {
        const bool last = i + 1 == commands.size();
        const std::string more = last ? "m=0" : "m=1";
        // The first command alone carries the format, place and size; the others continue it. m=1
        // says that more chunks follow and m=0 ends the image.
        EXPECT_EQ(commands[i].keys,
                  i == 0 ? placement_keys + "c=64,r=20" + depth_key + more : "q=2," + more);
        // 4096 is the protocol's limit for a chunk and a multiple of 4, so the joined payloads
        // decode as one base64 text.
        if (!last) {
            EXPECT_EQ(commands[i].payload.size(), 4096u);
        }
        EXPECT_LE(commands[i].payload.size(), 4096u);
        data += commands[i].payload;
    }
    std::optional<RgbImage> image = decode_rgb_png(bytes_of_base64(data));
    ASSERT_TRUE(image);
    ASSERT_EQ(image->width, screen_width_px);
    ASSERT_EQ(image->height, screen_height_px);
    for (int y = 0; y < screen_height_px; ++y) {
        for (int x = 0; x < screen_width_px; ++x) {
            const PaletteColour colour = model.palette_entry(model.point(x, y));
            const std::uint8_t* rgb =
                &image->rgb[(static_cast<std::size_t>(y) * screen_width_px + x) * 3];
            ASSERT_EQ(rgb[0], channel_byte(colour.red)) << x << "," << y;
            ASSERT_EQ(rgb[1], channel_byte(colour.green)) << x << "," << y;
            ASSERT_EQ(rgb[2], channel_byte(colour.blue)) << x << "," << y;
        }
    }
}

TEST(TerminalKitty, TheImageCoversTheCellsOfTheLargestWholeFactorCentred) {
    struct Case {
        int columns, rows, cell_width_px, cell_height_px;
        int factor;
        std::string start;  // the cursor move and the image's size in cells
    };
    // The factor is the smaller of the whole quotients of the terminal's pixels by 320 and by 200.
    // 200 cells of 9 pixels are 1800 and 60 of 18 are 1080, which both give 5. 39 cells of 8 are
    // 312 pixels, too few for 320, and 12 rows of 16 are 192, too few for 200. A cell size of 0
    // gives no factor either.
    const Case cases[] = {
        {80, 24, 10, 20, 2, "\x1b[3;9H c=64,r=20"},
        {200, 60, 9, 18, 5, "\x1b[3;12H c=178,r=56"},  // 1600 by 1000 pixels, nearest 177.8 by 55.6
        {40, 13, 8, 16, 1, "\x1b[1;1H c=40,r=13"},
        {39, 30, 8, 16, 0, ""},
        {80, 12, 8, 16, 0, ""},
        {80, 30, 0, 0, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.columns) + "x" + std::to_string(c.rows));
        TerminalKitty kitty;
        EXPECT_EQ(kitty.set_terminal_size(c.columns, c.rows, c.cell_width_px, c.cell_height_px),
                  c.factor > 0);
        EXPECT_EQ(kitty.factor(), c.factor);
        std::string out;
        kitty.present(ScreenModel{}, out, 1 << 20);
        std::string outside;
        const std::vector<Command> commands = commands_in(out, outside);
        // With factor 0 `present` must leave the output empty, and there is no command to look
        // into.
        if (c.factor == 0) {
            EXPECT_EQ(out, "");
            continue;
        }
        ASSERT_EQ(commands.size(), 1u);
        // The search tells case apart, so it passes over "C=1" and finds the width in cells; the
        // cut before ",z" leaves "c=64,r=20".
        const std::size_t size_at = commands[0].keys.find("c=");
        const std::string size =
            commands[0].keys.substr(size_at, commands[0].keys.find(",z") - size_at);
        // The first 8 characters are the reset and the clearing of the screen, 4 each.
        EXPECT_EQ(outside.substr(8) + " " + size, c.start);
    }
}

TEST(TerminalKitty, OnlyAChangedModelSendsTheImageAgain) {
    ScreenModel model;
    TerminalKitty kitty;
    ASSERT_TRUE(kitty.set_terminal_size(80, 24, 10, 20));
    std::string out;
    kitty.present(model, out, 1 << 20);
    out.clear();
    kitty.present(model, out, 1 << 20);
    EXPECT_EQ(out, "");

    model.set_point(5, 5, 4);
    kitty.present(model, out, 0);
    // The cursor move has 6 characters and the opening of the command 3. No clearing comes before
    // them: the new image goes straight over the old one.
    EXPECT_EQ(out.substr(0, 6 + 3 + placement_keys.size()), "\x1b[3;9H\x1b_G" + placement_keys);
    out.clear();
    kitty.present(model, out, 0);
    EXPECT_EQ(out, "") << "however far past the budget it went";

    // A new size draws everything afresh.
    ASSERT_TRUE(kitty.set_terminal_size(80, 24, 10, 20));
    kitty.present(model, out, 1 << 20);
    EXPECT_EQ(out.substr(0, 8), "\x1b[0m\x1b[2J");
    EXPECT_NE(out.find("\x1b_G" + placement_keys), std::string::npos);
}

const std::string white_on_black = "\x1b[38;2;255;255;255;48;2;0;0;0m";

void draw_text(ScreenModel& model, int row, int column, const std::string& text) {
    // Each character gets the same glyph points; the expected texts come from the character codes
    // that the model keeps beside them.
    for (char c : text) model.draw_cell(row, column++, glyph, static_cast<std::uint8_t>(c));
}

// What `present` sends besides the image.
std::string text_of_present(TerminalKitty& kitty, const ScreenModel& model,
                            std::size_t budget = 1 << 20) {
    std::string out;
    kitty.present(model, out, budget);
    std::string outside;
    commands_in(out, outside);
    return outside;
}

// Follows one terminal from text below the image to text over it; each step builds on what the
// presents before it sent.
TEST(TerminalKitty, TheTextGoesOnLinesBelowTheImageWhereTheTerminalHasRowsToSpare) {
    // 64 by 20 cells of image leave 4 rows, 3 of them for the text of
    // rows 19 to 21, from column 39 (the 20th text column, at 2 points a
    // cell); the image moves up a row.
    ScreenModel model;
    fill_picture(model);
    draw_text(model, 19, 20, "Pal");
    draw_text(model, 20, 20, "Hea");
    draw_text(model, 21, 20, "Wid  9");
    TerminalKitty kitty;
    ASSERT_TRUE(kitty.set_terminal_size(80, 24, 10, 20));
    // The image takes rows 1 to 20 and the text the three after it. Text column 20 starts at point
    // 152, which is pixel 304 or 30.4 cells, so 30 cells right of column 9.
    EXPECT_EQ(text_of_present(kitty, model), "\x1b[0m\x1b[2J\x1b[1;9H\x1b[21;39H" + white_on_black +
                                                 "Pal\x1b[22;39HHea\x1b[23;39HWid  9");

    // The header's text gone, its line stays empty and nothing moves. The
    // image goes whole past the budget, and the cells follow on the next
    // present.
    for (int x = 152; x < 200; x += 8) model.set_point(x, 152, 1);
    // One point in each character cell of row 20 was enough to end its character. The points also
    // changed the picture, so the image is sent again, and a budget of 0 leaves no room for the
    // cells.
    EXPECT_EQ(text_of_present(kitty, model, 0), "\x1b[1;9H");
    EXPECT_TRUE(kitty.pending());
    // Three blanks in the terminal's own colours wipe "Hea"; the lines above and below it are not
    // sent again.
    EXPECT_EQ(text_of_present(kitty, model), "\x1b[22;39H\x1b[0m   ");
    EXPECT_FALSE(kitty.pending());

    // Five rows of text are more than the terminal has to spare: the text
    // goes over the image, centred again.
    draw_text(model, 1, 1, "A");
    draw_text(model, 2, 1, "B");
    // The image is back at row 3. The middle of text row 19 is point 148, pixel 296 or 14.8 rows
    // down, which gives terminal row 17. Only this beginning of the output is compared.
    const std::string over = "\x1b[3;9H" + white_on_black + "A\x1b[4;9HB\x1b[17;39HPal";
    EXPECT_EQ(text_of_present(kitty, model).substr(0, over.size()), over);
}

TEST(TerminalKitty, WithoutRowsToSpareTheTextGoesOverTheImageWhichShowsNoGlyphsUnderIt) {
    // 80 by 25 cells of 8 by 16 pixels, the image twice over all.
    struct Case {
        const char* name;
        PaletteColour text_colour;
        PaletteColour background;
        std::uint8_t shown_red;  // of the text cells in the image, grey
    };
    // The third pair is too close to read, so its text is shown white on black and the image is
    // black under it, although entry 0 itself is 42.
    const Case cases[] = {
        {"white on black", {63, 63, 63}, {0, 0, 0}, 0},
        {"on a light background", {63, 63, 63}, {30, 30, 30}, channel_byte(30)},
        {"too alike: black under white", {40, 40, 40}, {42, 42, 42}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScreenModel model;
        fill_picture(model);
        model.set_palette_entry(text_colour_index, c.text_colour);
        model.set_palette_entry(background_index, c.background);
        // A plotted point of entry 0 outside the text tells a change of the text cells from a
        // change of the palette entry: in the third case it must stay 170 while the cells turn 0.
        model.set_point(0, 0, background_index);
        draw_text(model, 19, 20, "P l");
        TerminalKitty kitty;
        ASSERT_TRUE(kitty.set_terminal_size(80, 25, 8, 16));
        std::string out;
        kitty.present(model, out, 1 << 20);
        std::string outside;
        const std::vector<Command> commands = commands_in(out, outside);
        EXPECT_NE(commands[0].keys.find(",z=-1,"), std::string::npos) << "below the text";
        std::string data;
        for (const Command& command : commands) data += command.payload;
        std::optional<RgbImage> image = decode_rgb_png(bytes_of_base64(data));
        ASSERT_TRUE(image);
        auto red_at = [&](int x, int y) {
            return image->rgb[(static_cast<std::size_t>(y) * screen_width_px + x) * 3];
        };
        // Text row 19 starts at y = 18 * 8 = 144 and column 20 at x = 19 * 8 = 152, so the three
        // characters, the blank among them, end before x = 176. The glyph's own points must have
        // gone too, or they would show around the terminal's characters.
        for (int y = 144; y < 152; ++y) {
            for (int x = 152; x < 176; ++x) ASSERT_EQ(red_at(x, y), c.shown_red) << x << "," << y;
        }
        EXPECT_EQ(red_at(0, 0), channel_byte(c.background.red))
            << "entry 0 elsewhere keeps its colour";
        EXPECT_EQ(red_at(176, 144), 0) << "entry 1, blue";
    }

    ScreenModel model;
    fill_picture(model);
    draw_text(model, 19, 20, "P l");
    TerminalKitty kitty;
    ASSERT_TRUE(kitty.set_terminal_size(80, 25, 8, 16));
    EXPECT_EQ(text_of_present(kitty, model),
              "\x1b[0m\x1b[2J\x1b[1;1H\x1b[19;39H" + white_on_black + "P l");
    // Back to the image's own cells, with the terminal's own background.
    for (int x = 152; x < 176; x += 8) model.set_point(x, 144, 1);
    // The image goes again because points changed, and the three cells turn to blanks without a
    // colour of their own, through which the image below the text shows.
    EXPECT_EQ(text_of_present(kitty, model), "\x1b[1;1H\x1b[19;39H\x1b[0m   ");
}

TEST(TerminalKitty, TextRowsTooCloseForARowEachTakeTheRowsBelow) {
    // Screen rows of 8 pixels in terminal rows of 16, with no rows to
    // spare: text rows 19 to 21 would share terminal rows.
    ScreenModel model;
    fill_picture(model);
    for (int row = 19; row <= 21; ++row) draw_text(model, row, 1, "A");
    TerminalKitty kitty;
    ASSERT_TRUE(kitty.set_terminal_size(40, 13, 8, 16));
    // The middles of the text rows are points 148, 156 and 164, or 9.25, 9.75 and 10.25 rows of 16
    // pixels down. That gives terminal rows 10, 10 and 11; the second moves on to 11 and so pushes
    // the third to 12.
    EXPECT_EQ(text_of_present(kitty, model),
              "\x1b[0m\x1b[2J\x1b[1;1H\x1b[10;1H" + white_on_black + "A\x1b[11;1HA\x1b[12;1HA");
}

TEST(TerminalKitty, OnlyTerminalsKnownFromTheEnvironmentOutsideMultiplexersDrawImages) {
    struct Case {
        std::map<std::string, std::string> environment;
        bool known;
    };
    // A multiplexer passes KITTY_WINDOW_ID on to the programs in it, so signs of tmux or screen,
    // in TERM or in TMUX and STY, outweigh the signs of kitty.
    const Case cases[] = {
        {{{"TERM", "xterm-kitty"}}, true},
        {{{"TERM", "xterm-256color"}, {"KITTY_WINDOW_ID", "1"}}, true},
        {{{"TERM", "xterm"}}, false},
        {{{"TERM", "xterm-256color"}}, false},
        {{}, false},
        {{{"TERM", "xterm-kitty"}, {"TMUX", "/tmp/tmux-1000/default,123,0"}}, false},
        {{{"TERM", "tmux-256color"}, {"KITTY_WINDOW_ID", "1"}}, false},
        {{{"TERM", "screen.xterm-256color"}, {"KITTY_WINDOW_ID", "1"}}, false},
        {{{"TERM", "xterm-kitty"}, {"STY", "123.pts-0.host"}}, false},
    };
    for (const Case& c : cases) {
        std::string names;
        for (const auto& [name, value] : c.environment) names += name + "=" + value + " ";
        SCOPED_TRACE(names);
        // The lookup stands in for getenv, null for an unset name, so the environment of the test
        // run has no influence. The pointers stay valid because the map outlives the call.
        EXPECT_EQ(kitty_graphics_known([&](const char* name) -> const char* {
                      auto found = c.environment.find(name);
                      return found == c.environment.end() ? nullptr : found->second.c_str();
                  }),
                  c.known);
    }
}

}  // namespace
