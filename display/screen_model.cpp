/*
 * Keeps the picture's points, the palette and the characters of the text cells, and stamps what
 * changes. One counter grows with each recorded change, and its new value goes to the cells or
 * entry touched and to the overall stamp for points or palette, so a reader that remembers a count
 * can tell what is newer.
 */
#include "display/screen_model.h"

#include <algorithm>
#include <cstring>

#include "display/default_palette.h"

ScreenModel::ScreenModel() { reset(); }

void ScreenModel::reset() {
    points_.fill(background_index);
    palette_ = default_palette();
    cell_character_.fill(' ');
    ++change_count_;
    cell_changed_.fill(change_count_);
    palette_changed_.fill(change_count_);
    palette_changed_any_ = change_count_;
    points_changed_any_ = change_count_;
}

std::optional<std::uint8_t> ScreenModel::cell_character(int row, int column) const {
    std::int16_t code = cell_character_[cell_index(row, column)];
    if (code == no_character) return std::nullopt;
    return static_cast<std::uint8_t>(code);
}

void ScreenModel::set_palette_entry(int entry, PaletteColour colour) {
    // An equal colour leaves the counts alone, so nothing looks changed.
    if (palette_[entry] == colour) return;
    palette_[entry] = colour;
    palette_changed_[entry] = ++change_count_;
    palette_changed_any_ = change_count_;
}

void ScreenModel::draw_cell(int row, int column, const GlyphRows& glyph, std::uint8_t code) {
    // Rows and columns start at 1: row 2, column 3 gives left 16 and top 8, so its first point is
    // at 8 * 320 + 16 = 2576.
    const int left = (column - 1) * cell_size_px;
    const int top = (row - 1) * cell_size_px;
    for (int dy = 0; dy < cell_size_px; ++dy) {
        std::uint8_t* line = &points_[(top + dy) * screen_width_px + left];
        for (int dx = 0; dx < cell_size_px; ++dx) {
            // Bit 0x80 is the leftmost point; clear bits overwrite with the background.
            line[dx] = (glyph[dy] & (0x80 >> dx)) != 0 ? text_colour_index : background_index;
        }
    }
    const int cell = cell_index(row, column);
    cell_character_[cell] = code;
    cell_changed_[cell] = ++change_count_;
    points_changed_any_ = change_count_;
}

// Leaves the change counts to the caller, which must stamp the cells afterwards.
void ScreenModel::blank_cell_row(int row) {
    const int top = (row - 1) * cell_size_px;
    std::fill_n(&points_[top * screen_width_px], cell_size_px * screen_width_px, background_index);
    std::fill_n(&cell_character_[cell_index(row, 1)], text_columns, std::int16_t{' '});
}

void ScreenModel::scroll_text_window() {
    constexpr int row_bytes = cell_size_px * screen_width_px;
    // The two ranges overlap, which memmove allows and memcpy does not.
    std::memmove(points_.data(), points_.data() + row_bytes,
                 static_cast<std::size_t>((text_window_rows - 1) * row_bytes));
    std::copy(cell_character_.begin() + text_columns,
              cell_character_.begin() + text_window_rows * text_columns, cell_character_.begin());
    blank_cell_row(text_window_rows);
    ++change_count_;
    // The whole window gets the new count, since any of its cells may have moved.
    std::fill_n(cell_changed_.begin(), text_window_rows * text_columns, change_count_);
    points_changed_any_ = change_count_;
}

void ScreenModel::clear_text_window() {
    for (int row = 1; row <= text_window_rows; ++row) blank_cell_row(row);
    ++change_count_;
    std::fill_n(cell_changed_.begin(), text_window_rows * text_columns, change_count_);
    points_changed_any_ = change_count_;
}
