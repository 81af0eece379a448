#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "display/screen_model.h"

// How every display shows the text layer's characters (the status lines)
// so that they can be read: in entry 15 on entry 0, as the text layer
// draws them, unless the file's palette makes those two too alike to read
// (a palette read from past the end of the file is all black); then in
// white on black. The model keeps its points and palette as they are; a
// display applies this where it shows the text.

enum class TextColouring { as_drawn, white_on_black };

struct TextColours {
    // As 0xRRGGBB, each 6-bit channel c as the byte (c * 255 + 31) / 63.
    std::uint32_t foreground = 0;
    std::uint32_t background = 0;
    TextColouring colouring = TextColouring::as_drawn;
};
TextColours readable_text_colours(const ScreenModel& model);

// A palette colour as 0xRRGGBB, each 6-bit channel c as the byte
// (c * 255 + 31) / 63, as the terminal's forms and the text colours give it.
std::uint32_t rgb_of(PaletteColour colour);

// Codes that show as a blank cell.
bool is_blank_character(std::uint8_t code);

// A run of neighbouring cells of one text row that hold characters of the
// text layer (columns run_first to run_last), and within it the text
// itself, without the blanks around it (columns first to last). Runs of
// blanks alone are left out: they show as the picture does.
struct TextRun {
    int row = 0;
    int run_first = 0;
    int run_last = 0;
    int first = 0;
    int last = 0;
};
std::vector<TextRun> find_text_runs(const ScreenModel& model);

// For displays that draw the text layer's glyphs as points of the picture:
// the cells to show in the readable colours (the text of every run, from
// its first to its last character), row by row; none while the palette
// shows the text as drawn.
using TextCellMask = std::array<bool, text_columns * text_rows>;
TextCellMask cells_shown_readable(const ScreenModel& model, const TextColours& colours);
inline bool masked(const TextCellMask& mask, int row, int column) {
    return mask[static_cast<std::size_t>((row - 1) * text_columns + (column - 1))];
}
