/*
 * Turns the screen into sixel images, one strip for each terminal row that the picture covers, and
 * sends again the strips that changed. set_terminal_size must succeed first; it picks the scale
 * and marks all strips dirty. present widens the dirty spans through mark_changes, then encodes
 * each dirty strip in one or two layers: the picture, and over it the cells of readable text in
 * colours of their own. A strip stays dirty until it is written, so work cut short by the budget
 * resumes at the next present.
 */
#include "display/backends/terminal_sixel.h"

#include <algorithm>
#include <array>

namespace {

constexpr int band_height_px = 6;

void add_number(std::string& out, int value) { out += std::to_string(value); }

// Sixel colours are given in percent.
int percent_of(std::uint8_t channel) { return (channel * 100 + 31) / 63; }
// Rounds to the nearest percent: 128 gives 12927 / 255 = 50, and 255 gives 100.
int percent_of_byte(unsigned byte) { return static_cast<int>((byte * 100 + 127) / 255); }

void add_run(std::string& out, char sixel, int count) {
    // A repeat such as "!4?" takes three bytes, so it saves something from four equal sixels on.
    if (count >= 4) {
        out += '!';
        add_number(out, count);
        out += sixel;
    } else {
        out.append(static_cast<std::size_t>(count), sixel);
    }
}

}  // namespace

bool TerminalSixel::set_terminal_size(int columns, int rows, int cell_width_px,
                                      int cell_height_px) {
    if (columns < 1 || rows < 2 || cell_width_px < 1 || cell_height_px < 1) return false;
    // The last row stays free: a sixel that reaches it may scroll the screen.
    factor_ = std::min(columns * cell_width_px / screen_width_px,
                       (rows - 1) * cell_height_px / screen_height_px);
    // 100 by 30 cells of 10 by 20 pixels give min(1000 / 320, 580 / 200) = 2. When the screen does
    // not fit, the factor is 0 here, which also keeps present from drawing.
    if (factor_ < 1) return false;
    columns_ = columns;
    rows_ = rows;
    cell_width_px_ = cell_width_px;
    cell_height_px_ = cell_height_px;
    width_px_ = screen_width_px * factor_;
    height_px_ = screen_height_px * factor_;
    // Rounded up, as the image may end inside a cell: 640 pixels in cells 9 wide take 72 columns.
    image_columns_ = (width_px_ + cell_width_px - 1) / cell_width_px;
    const int image_rows = (height_px_ + cell_height_px - 1) / cell_height_px;
    left_ = 1 + (columns - image_columns_) / 2;
    top_ = 1 + (rows - 1 - image_rows) / 2;
    strips_.assign(static_cast<std::size_t>(image_rows), Strip{true, 0, image_columns_});
    clear_screen_ = true;
    redraw_all_ = true;
    pending_ = false;
    return true;
}

void TerminalSixel::present(const ScreenModel& model, std::string& out, std::size_t budget) {
    if (factor_ == 0) return;
    if (redraw_all_ || model.change_count() != seen_) {
        text_colours_ = readable_text_colours(model);
        const TextCellMask text_cells = cells_shown_readable(model, text_colours_);
        // mark_changes compares with the old text_cells_ and seen_ and reads redraw_all_, so these
        // three are replaced after it.
        mark_changes(model, text_cells);
        text_cells_ = text_cells;
        seen_ = model.change_count();
        redraw_all_ = false;
    }
    const std::size_t limit = out.size() + budget;
    if (clear_screen_) {
        out += "\x1b[0m\x1b[2J";
        clear_screen_ = false;
    }
    for (std::size_t s = 0; s < strips_.size(); ++s) {
        Strip& strip = strips_[s];
        if (!strip.dirty) continue;
        // Checked before a strip, never inside one, so the last strip may take `out` past the
        // limit. A strip left over is encoded later from the model as it stands then.
        if (out.size() >= limit) {
            pending_ = true;
            return;
        }
        const int x0 = strip.first_column * cell_width_px_;
        const int x1 = std::min(strip.end_column * cell_width_px_, width_px_);
        const int y0 = static_cast<int>(s) * cell_height_px_;
        const int y1 = std::min(y0 + cell_height_px_, height_px_);
        move_to_strip(static_cast<int>(s), strip.first_column, out);
        encode_layer(model, Layer::picture, x0, x1, y0, y1, out);
        if (has_text_cells(x0, x1, y0, y1)) {
            // The first image has moved the cursor, so it is placed again. A second image can
            // define registers 0 and 1 afresh without changing the pixels already drawn.
            move_to_strip(static_cast<int>(s), strip.first_column, out);
            encode_layer(model, Layer::text, x0, x1, y0, y1, out);
        }
        strip.dirty = false;
    }
    pending_ = false;
}

void TerminalSixel::move_to_strip(int strip, int first_column, std::string& out) const {
    out += "\x1b[";
    add_number(out, top_ + strip);
    out += ';';
    add_number(out, left_ + first_column);
    out += 'H';
}

bool TerminalSixel::has_text_cells(int x0, int x1, int y0, int y1) const {
    const int cell_px = cell_size_px * factor_;
    // x1 and y1 are exclusive. Without the subtraction, an area that ends on a cell border would
    // count the cells beyond it.
    for (int row = y0 / cell_px; row <= (y1 - 1) / cell_px; ++row) {
        for (int column = x0 / cell_px; column <= (x1 - 1) / cell_px; ++column) {
            if (masked(text_cells_, row + 1, column + 1)) return true;
        }
    }
    return false;
}

void TerminalSixel::mark_changes(const ScreenModel& model, const TextCellMask& text_cells) {
    if (redraw_all_ || model.palette_changed_at() > seen_) {
        // The terminal has turned the registers into pixels already: a new
        // colour shows only where its points are drawn again.
        for (std::size_t s = 0; s < strips_.size(); ++s)
            mark(static_cast<int>(s), 0, image_columns_);
        return;
    }
    const int cell_px = cell_size_px * factor_;
    for (int row = 1; row <= text_rows; ++row) {
        for (int column = 1; column <= text_columns; ++column) {
            // A cell also goes again when it joins or leaves the readable
            // text, as a character further along its row comes or goes.
            if (model.cell_changed_at(row, column) <= seen_ &&
                masked(text_cells, row, column) == masked(text_cells_, row, column)) {
                continue;
            }
            const int x0 = (column - 1) * cell_px;
            const int y0 = (row - 1) * cell_px;
            // If cell_px is 16 and a terminal cell is 10 by 20 pixels, the text cell at row 2,
            // column 2 covers pixels 16 to 31 both ways: strips 0 and 1, and terminal columns 1 up
            // to 4, the end excluded.
            for (int s = y0 / cell_height_px_; s <= (y0 + cell_px - 1) / cell_height_px_; ++s) {
                mark(s, x0 / cell_width_px_, (x0 + cell_px - 1) / cell_width_px_ + 1);
            }
        }
    }
}

void TerminalSixel::mark(int strip, int first_column, int end_column) {
    if (strip < 0 || strip >= static_cast<int>(strips_.size())) return;
    Strip& s = strips_[strip];
    end_column = std::min(end_column, image_columns_);
    // A strip keeps a single span, so two distant changes also send what lies between them:
    // columns 2 to 4 and 30 to 32 become 2 to 32.
    if (s.dirty) {
        s.first_column = std::min(s.first_column, first_column);
        s.end_column = std::max(s.end_column, end_column);
    } else {
        s = Strip{true, first_column, end_column};
    }
}

// Cells that text_cells_ marks as readable text get no colour in this output, since the text layer
// is left out.
void TerminalSixel::encode(const ScreenModel& model, int x0, int x1, int y0, int y1,
                           std::string& out) const {
    encode_layer(model, Layer::picture, x0, x1, y0, y1, out);
}

// The picture layer takes the palette's registers for every point outside
// the cells of readable text; the text layer only those cells, in two
// registers of its own (0 the background, 1 the glyph).
int TerminalSixel::register_at(const ScreenModel& model, Layer layer, int x, int y) const {
    const bool text = masked(text_cells_, y / cell_size_px + 1, x / cell_size_px + 1);
    // Takes screen points, not scaled pixels. -1 leaves the point to the other layer, so the two
    // layers never colour the same one.
    if (layer == Layer::picture) return text ? -1 : model.point(x, y);
    if (!text) return -1;
    return model.point(x, y) == text_colour_index ? 1 : 0;
}

void TerminalSixel::encode_layer(const ScreenModel& model, Layer layer, int x0, int x1, int y0,
                                 int y1, std::string& out) const {
    const int width = x1 - x0;
    // Pixels left without a colour keep what lies under them, so a strip
    // that ends inside a band of six does not blank the row below.
    out += "\x1bP0;1;0q\"1;1;";
    add_number(out, width);
    out += ';';
    add_number(out, y1 - y0);

    // Registers are defined just for the entries that occur in this area, as each definition costs
    // bytes in each strip.
    std::array<bool, palette_entries> used{};
    for (int y = y0 / factor_; y <= (y1 - 1) / factor_; ++y) {
        for (int x = x0 / factor_; x <= (x1 - 1) / factor_; ++x) {
            const int entry = register_at(model, layer, x, y);
            if (entry >= 0) used[entry] = true;
        }
    }
    for (int entry = 0; entry < palette_entries; ++entry) {
        if (!used[entry]) continue;
        out += '#';
        add_number(out, entry);
        out += ";2;";
        if (layer == Layer::picture) {
            const PaletteColour colour = model.palette_entry(entry);
            add_number(out, percent_of(colour.red));
            out += ';';
            add_number(out, percent_of(colour.green));
            out += ';';
            add_number(out, percent_of(colour.blue));
        } else {
            const std::uint32_t colour =
                entry == 1 ? text_colours_.foreground : text_colours_.background;
            add_number(out, percent_of_byte(colour >> 16 & 0xFF));
            out += ';';
            add_number(out, percent_of_byte(colour >> 8 & 0xFF));
            out += ';';
            add_number(out, percent_of_byte(colour & 0xFF));
        }
    }

    // For each entry in the band, its six-pixel columns as bits.
    std::vector<std::uint8_t> bits(static_cast<std::size_t>(palette_entries) * width);
    for (int band = y0; band < y1; band += band_height_px) {
        std::array<bool, palette_entries> in_band{};
        // The last band may be short: 20 pixel rows make bands of 6, 6, 6 and 2. The missing bits
        // stay 0 and colour nothing.
        for (int dy = 0; dy < band_height_px && band + dy < y1; ++dy) {
            const int y = (band + dy) / factor_;
            for (int x = x0; x < x1; ++x) {
                const int entry = register_at(model, layer, x / factor_, y);
                if (entry < 0) continue;
                in_band[entry] = true;
                // Bit 0 is the top pixel of the six. With rows 0 and 2 set the value is 5, sent as
                // '?' + 5 = 'D'.
                bits[static_cast<std::size_t>(entry) * width + (x - x0)] |=
                    static_cast<std::uint8_t>(1 << dy);
            }
        }
        bool first = true;
        for (int entry = 0; entry < palette_entries; ++entry) {
            if (!in_band[entry]) continue;
            std::uint8_t* line = &bits[static_cast<std::size_t>(entry) * width];
            // '$' goes back to the left edge of the same band, so the entries are laid over one
            // another, each adding its own pixels.
            if (!first) out += '$';
            first = false;
            out += '#';
            add_number(out, entry);
            // Empty columns at the right end colour nothing, so they are not sent.
            int end = width;
            while (end > 0 && line[end - 1] == 0) --end;
            int x = 0;
            while (x < end) {
                int run = 1;
                while (x + run < end && line[x + run] == line[x]) ++run;
                add_run(out, static_cast<char>('?' + line[x]), run);
                x += run;
            }
            // The buffer serves all bands, and bits left here would colour the next one. Entries
            // outside in_band have no bits set and need no clearing.
            std::fill_n(line, width, 0);
        }
        // '-' moves down to the next band, so none follows the last.
        if (band + band_height_px < y1) out += '-';
    }
    out += "\x1b\\";
}
