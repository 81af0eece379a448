/*
 * Draws candidates under one another on a single sheet, each below its label. A first pass renders
 * every candidate into a cell, a second adds up the cells' sizes, and only then is the sheet's
 * buffer allocated and drawn into. The cell's own size methods serve both the sum and the drawing,
 * so the two must keep to the same layout. With no candidates the sheet is a bare 16 by 8 pixels.
 */
#include "zorvanik-find/contact_sheet.h"

#include <algorithm>
#include <string>

#include "display/font.h"

namespace {

constexpr int widest_shown_px = 512;
constexpr int tallest_shown_px = 384;
constexpr int gap_px = 8;
constexpr int label_px = 12;  // an 8-point line and a little space
constexpr std::uint8_t background = 40;

struct Cell {
    RgbPicture picture;
    int scale = 1;  // shown at 1 / scale
    std::string label;
    int width_px() const {
        // A label takes 8 pixels a character, so one of 25 characters makes the cell at least 200
        // wide even over a narrower picture; otherwise its end would be cut off.
        return std::max(picture.width_px / scale, static_cast<int>(label.size()) * 8);
    }
    int height_px() const {
        return label_px + std::min(picture.height_px / scale, tallest_shown_px);
    }
};

// Drops pixels outside the sheet, which keeps each write within the 3 * width * height bytes of
// its buffer.
void put(RgbPicture& sheet, int x, int y, std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
    if (x < 0 || y < 0 || x >= sheet.width_px || y >= sheet.height_px) return;
    const std::size_t at = 3 * (static_cast<std::size_t>(y) * sheet.width_px + x);
    sheet.rgb[at] = red;
    sheet.rgb[at + 1] = green;
    sheet.rgb[at + 2] = blue;
}

void draw_text(RgbPicture& sheet, int x, int y, const std::string& text) {
    for (std::size_t k = 0; k < text.size(); ++k) {
        const GlyphRows& rows = glyph_of(static_cast<std::uint8_t>(text[k]));
        for (int row = 0; row < 8; ++row) {
            for (int column = 0; column < 8; ++column) {
                // The top bit of a glyph's row is its leftmost column.
                if ((rows[row] & (0x80 >> column)) != 0) {
                    put(sheet, x + static_cast<int>(k) * 8 + column, y + row, 255, 255, 255);
                }
            }
        }
    }
}

}  // namespace

std::string sheet_label(int rank, const Candidate& candidate) {
    const std::string size =
        std::to_string(candidate.width_px) + "x" + std::to_string(candidate.height_px);
    if (candidate.kind == PictureKind::direct) {
        return std::to_string(rank) + " direct " + std::to_string(candidate.header) + "/" + size;
    }
    // The palette number is a 1-based position while the header is a 0-based offset: a palette at
    // offset 256 is shown as 257.
    return std::to_string(rank) + " indexed " + std::to_string(candidate.palette_location()) + "/" +
           std::to_string(candidate.header) + "/" + size;
}

RgbPicture draw_contact_sheet(FileBytes bytes, const std::vector<Candidate>& candidates) {
    std::vector<Cell> cells;
    for (std::size_t k = 0; k < candidates.size(); ++k) {
        Cell cell;
        // Rounds up, so 512 pixels stay at scale 1, 513 to 1024 take 2 and 1025 take 3.
        cell.scale = std::max(1, (candidates[k].width_px + widest_shown_px - 1) / widest_shown_px);
        // The row limit grows with the scale: at scale 2, 768 rows are asked for, which shrink to
        // 384.
        cell.picture = render_candidate(bytes, candidates[k], tallest_shown_px * cell.scale);
        cell.label = sheet_label(static_cast<int>(k) + 1, candidates[k]);
        cells.push_back(std::move(cell));
    }
    // One cell under the other, on a dark grey.
    RgbPicture sheet;
    sheet.width_px = 2 * gap_px;
    sheet.height_px = gap_px;
    for (const Cell& cell : cells) {
        sheet.width_px = std::max(sheet.width_px, cell.width_px() + 2 * gap_px);
        sheet.height_px += cell.height_px() + gap_px;
    }
    // Must follow the loop above, which settles the size that put checks against.
    sheet.rgb.assign(3 * static_cast<std::size_t>(sheet.width_px) * sheet.height_px, background);
    int top = gap_px;
    for (const Cell& cell : cells) {
        draw_text(sheet, gap_px, top, cell.label);
        const int shown_height = std::min(cell.picture.height_px / cell.scale, tallest_shown_px);
        const int shown_width = cell.picture.width_px / cell.scale;
        for (int y = 0; y < shown_height; ++y) {
            for (int x = 0; x < shown_width; ++x) {
                // Takes the top left pixel of each scale by scale block without averaging: at
                // scale 2, shown pixel (3, 1) is the picture's pixel (6, 2).
                const std::size_t at =
                    3 * (static_cast<std::size_t>(y) * cell.scale * cell.picture.width_px +
                         x * cell.scale);
                put(sheet, gap_px + x, top + label_px + y, cell.picture.rgb[at],
                    cell.picture.rgb[at + 1], cell.picture.rgb[at + 2]);
            }
        }
        top += cell.height_px() + gap_px;
    }
    return sheet;
}
