#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "display/palette_colour.h"

// The graphics screen as every backend presents it: 320x200 points of
// palette indices, 256 palette entries of three 6-bit channels, and the
// characters that the text layer drew into its 40x25 cells.
//
// Change counts let a backend send only what changed: every change raises
// change_count(), and each cell of 8x8 points and each palette entry keeps
// the count at which it last changed. A backend remembers the count of its
// last present and looks at what is newer.

inline constexpr int screen_width_px = 320;
inline constexpr int screen_height_px = 200;
inline constexpr int cell_size_px = 8;
inline constexpr int text_columns = 40;
inline constexpr int text_rows = 25;
// Line ends scroll rows 1 to 24; row 25 lies outside the text window.
inline constexpr int text_window_rows = 24;

// Glyph points of the text layer, on the cell background.
inline constexpr std::uint8_t text_colour_index = 15;
inline constexpr std::uint8_t background_index = 0;

using ChangeCount = std::uint64_t;

// Eight rows of eight points, the top row first, the leftmost point in the
// high bit.
using GlyphRows = std::array<std::uint8_t, 8>;

class ScreenModel {
  public:
    // All points 0, the default palette, every cell a blank.
    ScreenModel();
    void reset();

    // Readers, for the backends and tests.
    std::uint8_t point(int x_px, int y_px) const { return points_[y_px * screen_width_px + x_px]; }
    // Row by row, screen_width_px indices per row.
    const std::uint8_t* points() const { return points_.data(); }
    PaletteColour palette_entry(int entry) const { return palette_[entry]; }
    const std::array<PaletteColour, palette_entries>& palette() const { return palette_; }

    // The character the text layer drew in the cell (rows and columns from
    // 1), for as long as the cell's points still show exactly its glyph in
    // index 15 on index 0: a point plotted into the cell that changes it
    // ends that. A blank cell counts as the character 32.
    std::optional<std::uint8_t> cell_character(int row, int column) const;

    ChangeCount change_count() const { return change_count_; }
    ChangeCount cell_changed_at(int row, int column) const {
        return cell_changed_[cell_index(row, column)];
    }
    ChangeCount palette_entry_changed_at(int entry) const { return palette_changed_[entry]; }
    // The newest change of any palette entry, and of any point.
    ChangeCount palette_changed_at() const { return palette_changed_any_; }
    ChangeCount points_changed_at() const { return points_changed_any_; }

    // Writers, for the display. Coordinates are on the screen, entries
    // 0 to 255, rows and columns 1 to 25 and 1 to 40.
    void set_point(int x_px, int y_px, std::uint8_t index) {
        std::uint8_t& at = points_[y_px * screen_width_px + x_px];
        if (at == index) return;
        at = index;
        const int cell = (y_px / cell_size_px) * text_columns + x_px / cell_size_px;
        cell_character_[cell] = no_character;
        cell_changed_[cell] = ++change_count_;
        points_changed_any_ = change_count_;
    }
    void set_palette_entry(int entry, PaletteColour colour);
    // The whole cell: glyph points in index 15, the others in index 0.
    void draw_cell(int row, int column, const GlyphRows& glyph, std::uint8_t code);
    // Rows 1 to 24 move up by one row of cells, 8 points; the last row of
    // the window becomes blank. Row 25 stays.
    void scroll_text_window();
    // Rows 1 to 24 become blank.
    void clear_text_window();

  private:
    static constexpr std::int16_t no_character = -1;
    static int cell_index(int row, int column) { return (row - 1) * text_columns + (column - 1); }
    void blank_cell_row(int row);

    std::array<std::uint8_t, screen_width_px * screen_height_px> points_{};
    std::array<PaletteColour, palette_entries> palette_{};
    std::array<std::int16_t, text_columns * text_rows> cell_character_{};
    std::array<ChangeCount, text_columns * text_rows> cell_changed_{};
    std::array<ChangeCount, palette_entries> palette_changed_{};
    ChangeCount palette_changed_any_ = 0;
    ChangeCount points_changed_any_ = 0;
    ChangeCount change_count_ = 0;
};
