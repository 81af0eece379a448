/*
 * Packs and unpacks 15-bit colour words, blends colours, and fills the 256-entry sample palette.
 * The ramps are built by mixing two or three key colours in whole-number steps, and the colour
 * wheel by walking its six sides. The drawing code then picks entries by range and step, so it
 * depends on where each range starts and ends.
 */
#include "samples/sample_palette.h"

#include <algorithm>

namespace sample {

// Levels must already be 0 to 31, as nothing is masked here and a larger one would spill into the
// next channel. {20, 10, 0} packs to 20 + 10 * 32 = 340.
std::uint16_t colour_word_of(Levels levels) {
    return static_cast<std::uint16_t>(levels.red | levels.green << 5 | levels.blue << 10);
}

Levels levels_of(std::uint16_t word) { return {word & 31, word >> 5 & 31, word >> 10 & 31}; }

Levels mix_levels(Levels from, Levels to, int share, int of) {
    // Adding `of / 2` before the division rounds to nearest: 2 to 15 at 1 of 15 is (28 + 15 + 7) /
    // 15 = 3. `of` must be above 0.
    auto mix = [&](int a, int b) { return (a * (of - share) + b * share + of / 2) / of; };
    return {mix(from.red, to.red), mix(from.green, to.green), mix(from.blue, to.blue)};
}

// Step 0 gives the first entry and step `steps` - 1 the last: hue.at(1, 6) is 208 + (47 + 2) / 5 =
// 217. The early return avoids a division by zero.
int PaletteRange::at(int step, int steps) const {
    if (steps <= 1) return first;
    const int offset = (step * (count - 1) + (steps - 1) / 2) / (steps - 1);
    return first + std::clamp(offset, 0, count - 1);
}

namespace {

using Palette = std::array<std::uint16_t, 256>;

// Entries `range` in even steps from `from` to `to`.
void fill_ramp(Palette& palette, PaletteRange range, Levels from, Levels to) {
    for (int step = 0; step < range.count; ++step) {
        const Levels levels = mix_levels(from, to, step, std::max(1, range.count - 1));
        palette[range.first + step] = colour_word_of(levels);
    }
}

// The same through `middle` halfway.
void fill_ramp(Palette& palette, PaletteRange range, Levels from, Levels middle, Levels to) {
    // Both halves include `middle`, so it fills two neighbouring entries, 31 and 32 in the sky.
    const int half = range.count / 2;
    fill_ramp(palette, {range.first, half}, from, middle);
    fill_ramp(palette, {range.first + half, range.count - half}, middle, to);
}

// Six sides of the colour wheel, red, yellow, green, cyan, blue, magenta,
// at full strength.
Levels hue_levels(int step, int steps) {
    // With 48 steps, step 8 lands on position 31, pure yellow, and step 47 on 182, just short of
    // red, so red is not repeated at the end.
    const int position = step * 6 * 31 / steps;  // 0 .. 6 * 31
    const int side = position / 31;
    const int rise = position % 31;
    switch (side) {
        case 0:
            return {31, rise, 0};
        case 1:
            return {31 - rise, 31, 0};
        case 2:
            return {0, 31, rise};
        case 3:
            return {0, 31 - rise, 31};
        case 4:
            return {rise, 0, 31};
        default:
            return {31, 0, 31 - rise};
    }
}

}  // namespace

Palette sample_palette_words() {
    Palette palette{};
    const Levels basic[16] = {
        {0, 0, 0},    {0, 0, 20},   {0, 20, 0},   {0, 20, 20},  {20, 0, 0},   {20, 0, 20},
        {20, 10, 0},  {24, 24, 24}, {12, 12, 12}, {10, 10, 31}, {10, 31, 10}, {10, 31, 31},
        {31, 10, 10}, {31, 10, 31}, {31, 31, 10}, {31, 31, 31},
    };
    for (int entry = 0; entry < 16; ++entry) palette[entry] = colour_word_of(basic[entry]);

    // The ranges run from 16 to 255 without a gap or overlap; resizing one means moving those
    // after it.
    fill_ramp(palette, palette::sky, {2, 3, 12}, {15, 9, 21}, {31, 21, 12});
    fill_ramp(palette, palette::sun, {31, 31, 27}, {31, 27, 12}, {30, 18, 10});
    fill_ramp(palette, palette::mountain, {11, 8, 19}, {5, 4, 12});
    fill_ramp(palette, palette::snow, {28, 26, 30}, {22, 19, 26});
    fill_ramp(palette, palette::grass, {1, 6, 3}, {7, 14, 4}, {17, 21, 6});
    fill_ramp(palette, palette::water, {1, 4, 11}, {6, 12, 20}, {26, 24, 22});
    fill_ramp(palette, palette::wood, {6, 3, 1}, {24, 16, 8});
    fill_ramp(palette, palette::foliage, {1, 6, 2}, {12, 22, 5});
    fill_ramp(palette, palette::stone, {4, 4, 5}, {29, 29, 30});
    fill_ramp(palette, palette::brick, {10, 2, 2}, {31, 16, 11});
    fill_ramp(palette, palette::sand, {16, 11, 5}, {31, 28, 19});
    fill_ramp(palette, palette::cloud, {17, 11, 17}, {31, 29, 27});
    for (int step = 0; step < palette::hue.count; ++step) {
        palette[palette::hue.first + step] = colour_word_of(hue_levels(step, palette::hue.count));
    }
    return palette;
}

}  // namespace sample
