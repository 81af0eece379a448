#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace sample {

// An 8x8 font of our own for the texts drawn into the sample pictures:
// capitals, digits, the blank and a little punctuation. Row 0 is the top;
// bit 7 of a row is its leftmost point.
using GlyphRows = std::array<std::uint8_t, 8>;

// The glyph of `character`; lower-case letters take the capital's glyph
// and any character without a glyph draws as the blank.
GlyphRows glyph_of(char character);

// Calls `plot(x, y)` for every set point of `text` drawn from (x, y) to the
// right, each font point `scale` x `scale` picture points.
template <typename Plot>
void for_each_text_point(int x, int y, std::string_view text, int scale, Plot&& plot) {
    for (std::size_t index = 0; index < text.size(); ++index) {
        const GlyphRows rows = glyph_of(text[index]);
        const int left = x + static_cast<int>(index) * 8 * scale;
        for (int row = 0; row < 8; ++row) {
            for (int column = 0; column < 8; ++column) {
                if ((rows[row] & (0x80 >> column)) == 0) continue;
                for (int dy = 0; dy < scale; ++dy) {
                    for (int dx = 0; dx < scale; ++dx) {
                        plot(left + column * scale + dx, y + row * scale + dy);
                    }
                }
            }
        }
    }
}

// Width in picture points of `text` drawn at `scale`.
inline int text_width_px(std::string_view text, int scale) {
    return static_cast<int>(text.size()) * 8 * scale;
}

}  // namespace sample
