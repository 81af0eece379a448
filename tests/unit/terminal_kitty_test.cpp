#include "display/backends/terminal_kitty.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "display/snapshot.h"
#include "support/png_image.h"

namespace {

struct Command {
    std::string keys;
    std::string payload;
};

// The graphics commands in `out`, and what lies outside them.
std::vector<Command> commands_in(const std::string& out, std::string& outside) {
    std::vector<Command> commands;
    std::size_t at = 0;
    for (std::size_t start; (start = out.find("\x1b_G", at)) != std::string::npos;) {
        outside += out.substr(at, start - at);
        const std::size_t end = out.find("\x1b\\", start);
        const std::size_t semicolon = out.find(';', start);
        if (end == std::string::npos || semicolon > end) {
            ADD_FAILURE() << "a command without payload or end";
            return commands;
        }
        commands.push_back({out.substr(start + 3, semicolon - start - 3), out.substr(semicolon + 1, end - semicolon - 1)});
        at = end + 2;
    }
    outside += out.substr(at);
    return commands;
}

std::string bytes_of_base64(const std::string& text) {
    const std::string digits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string bytes;
    unsigned group = 0;
    int bits = 0;
    for (char c : text) {
        if (c == '=') break;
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

const std::string placement_keys = "a=T,f=100,i=320200,p=1,q=2,C=1,";
const std::string depth_key = ",z=-1073741825,";
const GlyphRows glyph{0x18, 0x3C, 0x66, 0x66, 0x7E, 0x66, 0x66, 0x00};

TEST(TerminalKitty, TheScreenGoesAsAPngInChunksOfBase64ThatGiveBackItsColours) {
    // Points in every palette entry, in no order that compresses well.
    ScreenModel model;
    std::uint32_t seed = 12345;
    for (int y = 0; y < screen_height_px; ++y) {
        for (int x = 0; x < screen_width_px; ++x) {
            seed = seed * 1103515245u + 12345u;
            model.set_point(x, y, static_cast<std::uint8_t>(seed >> 16));
        }
    }
    model.set_palette_entry(7, {1, 2, 3});
    TerminalKitty kitty;
    ASSERT_TRUE(kitty.set_terminal_size(80, 24, 10, 20));
    std::string out;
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
        EXPECT_EQ(commands[i].keys, i == 0 ? placement_keys + "c=64,r=20" + depth_key + more : "q=2," + more);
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
            const std::uint8_t* rgb = &image->rgb[(static_cast<std::size_t>(y) * screen_width_px + x) * 3];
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
        EXPECT_EQ(kitty.set_terminal_size(c.columns, c.rows, c.cell_width_px, c.cell_height_px), c.factor > 0);
        EXPECT_EQ(kitty.factor(), c.factor);
        std::string out;
        kitty.present(ScreenModel{}, out, 1 << 20);
        std::string outside;
        const std::vector<Command> commands = commands_in(out, outside);
        if (c.factor == 0) {
            EXPECT_EQ(out, "");
            continue;
        }
        ASSERT_EQ(commands.size(), 1u);
        const std::size_t size_at = commands[0].keys.find("c=");
        EXPECT_EQ(outside.substr(8) + " " + commands[0].keys.substr(size_at, commands[0].keys.find(",z") - size_at),
                  c.start);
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

TEST(TerminalKitty, TextLayerCharactersAreWrittenOverTheImageOnTheirOwnBackground) {
    ScreenModel model;
    fill_picture(model);
    TerminalKitty kitty;
    ASSERT_TRUE(kitty.set_terminal_size(80, 24, 10, 20));
    std::string out;
    kitty.present(model, out, 1 << 20);

    // Text row 19, column 20 lies on terminal row 17 from column 39 (two
    // points a cell); the five cells whose middles lie under the three
    // text cells are blanked.
    const std::string white_on_black = "\x1b[38;2;255;255;255;48;2;0;0;0m";
    for (int column = 20; column < 23; ++column) model.draw_cell(19, column, glyph, "Pal"[column - 20]);
    out.clear();
    kitty.present(model, out, 1 << 20);
    std::string outside;
    commands_in(out, outside);
    EXPECT_EQ(outside, "\x1b[3;9H\x1b[17;39H" + white_on_black + "Pal  ");

    // Cut to one cell, which covers two terminal cells: the three after
    // those show the image again, with the terminal's own background. The image goes whole past the budget,
    // and the cells follow on the next present.
    model.set_point(160, 144, 1);
    model.set_point(168, 144, 1);
    out.clear();
    outside.clear();
    kitty.present(model, out, 0);
    EXPECT_TRUE(kitty.pending());
    commands_in(out, outside);
    EXPECT_EQ(outside, "\x1b[3;9H");
    out.clear();
    kitty.present(model, out, 1 << 20);
    EXPECT_EQ(out, "\x1b[17;40H \x1b[0m   ");
    EXPECT_FALSE(kitty.pending());
}

TEST(TerminalKitty, TextRowsTooCloseForARowEachTakeTheRowsBelow) {
    // Screen rows of 8 pixels in terminal rows of 16: text rows 19 to 21
    // would share terminal rows.
    ScreenModel model;
    fill_picture(model);
    for (int row = 19; row <= 21; ++row) model.draw_cell(row, 1, glyph, 'A');
    TerminalKitty kitty;
    ASSERT_TRUE(kitty.set_terminal_size(40, 13, 8, 16));
    std::string out;
    kitty.present(model, out, 1 << 20);
    std::string outside;
    commands_in(out, outside);
    const std::string white_on_black = "\x1b[38;2;255;255;255;48;2;0;0;0m";
    EXPECT_EQ(outside, "\x1b[0m\x1b[2J\x1b[1;1H\x1b[10;1H" + white_on_black + "A\x1b[11;1HA\x1b[12;1HA");
}

TEST(TerminalKitty, OnlyTerminalsKnownFromTheEnvironmentOutsideMultiplexersDrawImages) {
    struct Case {
        std::map<std::string, std::string> environment;
        bool known;
    };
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
        EXPECT_EQ(kitty_graphics_known([&](const char* name) -> const char* {
                      auto found = c.environment.find(name);
                      return found == c.environment.end() ? nullptr : found->second.c_str();
                  }),
                  c.known);
    }
}

}  // namespace
