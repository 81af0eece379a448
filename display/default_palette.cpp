#include "display/default_palette.h"

// The standard VGA palette of the 256-colour mode, built from its four
// parts: the sixteen standard colours, a ramp of sixteen greys, nine runs
// of 24 hues, and eight blacks.

namespace {

constexpr std::array<PaletteColour, 16> standard_colours = {{
    {0, 0, 0},
    {0, 0, 42},
    {0, 42, 0},
    {0, 42, 42},  // black, blue, green, cyan
    {42, 0, 0},
    {42, 0, 42},
    {42, 21, 0},
    {42, 42, 42},  // red, magenta, brown, light grey
    {21, 21, 21},
    {21, 21, 63},
    {21, 63, 21},
    {21, 63, 63},  // dark grey and the bright ones
    {63, 21, 21},
    {63, 21, 63},
    {63, 63, 21},
    {63, 63, 63},
}};

// Entries 16 to 31.
constexpr std::array<std::uint8_t, 16> grey_ramp = {0,  5,  8,  11, 14, 17, 20, 24,
                                                    28, 32, 36, 40, 45, 50, 56, 63};

// Entries 32 to 247: three brightnesses (63, 28, 16), each in three
// saturations. A run uses five channel levels, the lowest first.
constexpr std::array<std::array<std::uint8_t, 5>, 9> hue_run_levels = {{
    {0, 16, 31, 47, 63},   // bright, full saturation: entries 32-55
    {31, 39, 47, 55, 63},  // bright, medium: 56-79
    {45, 49, 54, 58, 63},  // bright, pale: 80-103
    {0, 7, 14, 21, 28},    // medium, full: 104-127
    {14, 17, 21, 24, 28},  // medium, medium: 128-151
    {20, 22, 24, 26, 28},  // medium, pale: 152-175
    {0, 4, 8, 12, 16},     // dark, full: 176-199
    {8, 10, 12, 14, 16},   // dark, medium: 200-223
    {11, 12, 13, 15, 16},  // dark, pale: 224-247
}};

// Each run walks the colour circle from blue through magenta, red, yellow,
// green and cyan back towards blue, one channel moving at a time: the
// level (0 to 4) of red, green and blue at each of the 24 steps.
struct LevelStep {
    std::uint8_t red, green, blue;
};
constexpr std::array<LevelStep, 24> hue_steps = {{
    {0, 0, 4}, {1, 0, 4}, {2, 0, 4}, {3, 0, 4},  // blue to magenta
    {4, 0, 4}, {4, 0, 3}, {4, 0, 2}, {4, 0, 1},  // magenta to red
    {4, 0, 0}, {4, 1, 0}, {4, 2, 0}, {4, 3, 0},  // red to yellow
    {4, 4, 0}, {3, 4, 0}, {2, 4, 0}, {1, 4, 0},  // yellow to green
    {0, 4, 0}, {0, 4, 1}, {0, 4, 2}, {0, 4, 3},  // green to cyan
    {0, 4, 4}, {0, 3, 4}, {0, 2, 4}, {0, 1, 4},  // cyan to blue
}};

constexpr std::array<PaletteColour, palette_entries> build_default_palette() {
    std::array<PaletteColour, palette_entries> palette{};
    int entry = 0;
    for (PaletteColour colour : standard_colours) palette[entry++] = colour;
    for (std::uint8_t grey : grey_ramp) palette[entry++] = {grey, grey, grey};
    for (const auto& levels : hue_run_levels) {
        for (LevelStep step : hue_steps) {
            palette[entry++] = {levels[step.red], levels[step.green], levels[step.blue]};
        }
    }
    // Entries 248 to 255 stay black.
    return palette;
}

constexpr std::array<PaletteColour, palette_entries> the_default_palette = build_default_palette();

}  // namespace

const std::array<PaletteColour, palette_entries>& default_palette() { return the_default_palette; }
