// Drives the display step by step for end-to-end tests and manual checks.
// Each argument is one step:
//   title:TEXT   the window title        graphics / text   switch screens
//   scene        colour bands of every palette index, with a frame
//   print:TEXT   print TEXT and a line end
//   cursor:R,C   place the cursor        palette:E,V  set entry E to V
//   keys         poll keys, reporting each on standard error as its codes,
//                until q; p darkens the palette, t prints on the picture
//   nap:MS       sleeps MS milliseconds without polling
//   end          the normal end (also after the last step)
#include <chrono>
#include <cstdio>
#include <string>
#include <string_view>
#include <thread>

#include "common/console.h"
#include "common/program_end.h"
#include "display/display.h"
#include "support/key_text.h"
#include "terminal/tool_start.h"

namespace {

void draw_scene() {
    for (int y = 0; y < 200; ++y) {
        for (int x = 0; x < 320; ++x) {
            bool frame = x == 0 || y == 0 || x == 319 || y == 199;
            plot_point(x, y, static_cast<std::int16_t>(frame ? 15 : (x / 20) + 16 * (y / 13)));
        }
    }
}

void report_key(const std::string& key) {
    std::string line = "key";
    for (char c : key) line += " " + std::to_string(static_cast<unsigned char>(c));
    std::fprintf(stderr, "%s\n", line.c_str());
    std::fflush(stderr);
}

void poll_keys() {
    int darker = 0;
    for (;;) {
        std::string key = key_text(poll_key());
        if (key.empty()) continue;
        report_key(key);
        if (key == "q") return;
        if (key == "t") print_text("typed", LineEnd::yes);
        if (key == "p") {
            // Every entry a step darker: the picture changes without a point drawn.
            ++darker;
            for (int entry = 0; entry < 256; ++entry) {
                int level = std::max(0, 63 - 8 * darker - entry % 16);
                set_palette_entry(static_cast<std::int16_t>(entry),
                                  level * 65536 + (entry / 4) * 256);
            }
        }
    }
}

std::pair<int, int> two_numbers(std::string_view text) {
    std::size_t comma = text.find(',');
    return {std::stoi(std::string(text.substr(0, comma))),
            std::stoi(std::string(text.substr(comma + 1)))};
}

}  // namespace

int main(int argc, char** argv) {
    start_tool("DRIVER");
    for (int i = 1; i < argc; ++i) {
        std::string_view step = argv[i];
        std::string_view argument = step.substr(step.find(':') + 1);
        if (step.starts_with("title:")) {
            set_display_title(argument);
        } else if (step == "graphics") {
            enter_graphics_screen();
        } else if (step == "text") {
            enter_text_screen();
        } else if (step == "scene") {
            draw_scene();
        } else if (step.starts_with("print:")) {
            print_text(argument, LineEnd::yes);
        } else if (step.starts_with("cursor:")) {
            auto [row, column] = two_numbers(argument);
            place_cursor(static_cast<std::int16_t>(row), static_cast<std::int16_t>(column));
        } else if (step.starts_with("palette:")) {
            auto [entry, value] = two_numbers(argument);
            set_palette_entry(static_cast<std::int16_t>(entry), value);
        } else if (step == "keys") {
            poll_keys();
        } else if (step.starts_with("nap:")) {
            std::this_thread::sleep_for(
                std::chrono::milliseconds(std::stoi(std::string(argument))));
        } else if (step == "end") {
            end_program();
        }
    }
    end_program();
}
