/*
 * Decides how the text layer is shown legibly without touching the model. The colours come first:
 * the palette's own pair, or white on black when their brightness is too close. That outcome then
 * decides whether a mask is built from the text runs; with the colours as drawn, the mask stays
 * empty.
 */
#include "display/readable_text.h"

#include <cstdlib>

namespace {

// The weights 2, 5 and 1 add up to 8, so the result stays within 0 to 255.
int brightness(std::uint32_t colour) {
    return static_cast<int>((colour >> 16 & 0xFF) * 2 + (colour >> 8 & 0xFF) * 5 +
                            (colour & 0xFF)) /
           8;
}

// Dark green on black, as a sample's palette gives, is below this.
constexpr int least_readable_difference = 64;

}  // namespace

TextColours readable_text_colours(const ScreenModel& model) {
    TextColours text{rgb_of(model.palette_entry(text_colour_index)),
                     rgb_of(model.palette_entry(background_index)), TextColouring::as_drawn};
    // On black, a green channel of 25 becomes byte 101 and brightness 63, which is replaced; 26
    // gives 105 and 65, which stays.
    if (std::abs(brightness(text.foreground) - brightness(text.background)) <
        least_readable_difference) {
        text = {0xFFFFFF, 0x000000, TextColouring::white_on_black};
    }
    return text;
}

std::uint32_t rgb_of(PaletteColour colour) {
    // Adding 31 before dividing rounds to nearest: 63 gives 255 and 32 gives 130.
    auto byte = [](std::uint8_t channel) { return (channel * 255u + 31u) / 63u; };
    return byte(colour.red) << 16 | byte(colour.green) << 8 | byte(colour.blue);
}

bool is_blank_character(std::uint8_t code) { return code == 0 || code == ' ' || code == 255; }

std::vector<TextRun> find_text_runs(const ScreenModel& model) {
    std::vector<TextRun> runs;
    for (int row = 1; row <= text_rows; ++row) {
        int column = 1;
        while (column <= text_columns) {
            if (!model.cell_character(row, column)) {
                ++column;
                continue;
            }
            TextRun run{row, column, column, 0, 0};
            while (run.run_last < text_columns && model.cell_character(row, run.run_last + 1))
                ++run.run_last;
            column = run.run_last + 1;
            run.first = run.run_first;
            run.last = run.run_last;
            // A run of blanks alone ends with first past last, so it is dropped below.
            while (run.first <= run.last &&
                   is_blank_character(*model.cell_character(row, run.first)))
                ++run.first;
            while (run.last >= run.first &&
                   is_blank_character(*model.cell_character(row, run.last)))
                --run.last;
            if (run.first <= run.last) runs.push_back(run);
        }
    }
    return runs;
}

TextCellMask cells_shown_readable(const ScreenModel& model, const TextColours& colours) {
    TextCellMask mask{};
    if (colours.colouring == TextColouring::as_drawn) return mask;
    for (const TextRun& run : find_text_runs(model)) {
        for (int column = run.first; column <= run.last; ++column) {
            mask[static_cast<std::size_t>((run.row - 1) * text_columns + (column - 1))] = true;
        }
    }
    return mask;
}
