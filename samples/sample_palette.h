#pragma once

#include <array>
#include <cstdint>

namespace sample {

// Three 5-bit channel levels, 0 to 31 each.
struct Levels {
    int red;
    int green;
    int blue;
    friend bool operator==(const Levels&, const Levels&) = default;
};

// The colour word of `levels`: red in bits 0-4, green 5-9, blue 10-14.
std::uint16_t colour_word_of(Levels levels);
// The levels in `word`; bit 15 is ignored.
Levels levels_of(std::uint16_t word);
// The colour `share` / `of` of the way from `from` to `to`, rounded to nearest.
Levels mix_levels(Levels from, Levels to, int share, int of);

// The sample palette is laid out in ranges, each a ramp from dark to
// light (or far to near), that the picture and the tiles draw with.
// Entry 0 is black and entry 15 white, so the inspector's status text
// (entry 15 on entry 0) reads well over the sample.
struct PaletteRange {
    int first;
    int count;
    // The entry `step` of `steps` of the way along the range, clamped.
    int at(int step, int steps) const;
    int last() const { return first + count - 1; }
};

namespace palette {
inline constexpr int black = 0;
inline constexpr int navy = 1;
inline constexpr int dark_green = 2;
inline constexpr int teal = 3;
inline constexpr int dark_red = 4;
inline constexpr int purple = 5;
inline constexpr int brown = 6;
inline constexpr int light_grey = 7;
inline constexpr int dark_grey = 8;
inline constexpr int blue = 9;
inline constexpr int green = 10;
inline constexpr int cyan = 11;
inline constexpr int red = 12;
inline constexpr int magenta = 13;
inline constexpr int yellow = 14;
inline constexpr int white = 15;

inline constexpr PaletteRange sky{16, 32};       // zenith to horizon
inline constexpr PaletteRange sun{48, 16};       // core to outer glow
inline constexpr PaletteRange mountain{64, 14};  // ridge to foot
inline constexpr PaletteRange snow{78, 2};
inline constexpr PaletteRange grass{80, 16};     // shadow to sunlit
inline constexpr PaletteRange water{96, 16};     // deep to bright
inline constexpr PaletteRange wood{112, 16};     // dark to light
inline constexpr PaletteRange foliage{128, 16};  // shadow to sunlit
inline constexpr PaletteRange stone{144, 16};    // dark to light grey
inline constexpr PaletteRange brick{160, 16};    // dark to light red
inline constexpr PaletteRange sand{176, 16};     // dark to light
inline constexpr PaletteRange cloud{192, 16};    // shaded to lit
inline constexpr PaletteRange hue{208, 48};      // once round the colour wheel
}  // namespace palette

// The 256 entries as colour words.
std::array<std::uint16_t, 256> sample_palette_words();

}  // namespace sample
