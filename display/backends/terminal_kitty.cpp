#include "display/backends/terminal_kitty.h"

#include <algorithm>

#include "common/cp437.h"
#include "display/backends/png_writer.h"

namespace {

// The image's id in every command; the deletion names it too.
constexpr std::string_view image_id = "320200";
// Below INT32_MIN / 2: under the cells with a background colour of their
// own, so that the text over the image hides the scaled glyphs beneath it.
constexpr std::string_view image_depth = "-1073741825";
// Base64 bytes in one command at most, a multiple of four.
constexpr std::size_t chunk_bytes = 4096;

bool is_blank(std::uint8_t code) { return code == 0 || code == ' ' || code == 255; }

void add_number(std::string& out, long value) { out += std::to_string(value); }

void add_rgb(std::string& out, std::uint32_t colour) {
    add_number(out, colour >> 16 & 0xFF);
    out += ';';
    add_number(out, colour >> 8 & 0xFF);
    out += ';';
    add_number(out, colour & 0xFF);
}

std::string base64_of(std::string_view bytes) {
    static constexpr char digits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    for (std::size_t at = 0; at < bytes.size(); at += 3) {
        const std::size_t count = std::min<std::size_t>(3, bytes.size() - at);
        std::uint32_t group = 0;
        for (std::size_t i = 0; i < 3; ++i) {
            group = group << 8 | (i < count ? static_cast<std::uint8_t>(bytes[at + i]) : 0u);
        }
        for (std::size_t i = 0; i < 4; ++i) {
            out += i <= count ? digits[group >> (18 - 6 * i) & 0x3F] : '=';
        }
    }
    return out;
}

}  // namespace

bool kitty_graphics_known(const EnvironmentLookup& variable) {
    const char* term_value = variable("TERM");
    const std::string_view term = term_value == nullptr ? "" : term_value;
    if (variable("TMUX") != nullptr || variable("STY") != nullptr || term.starts_with("screen") ||
        term.starts_with("tmux")) {
        return false;
    }
    return term == "xterm-kitty" || variable("KITTY_WINDOW_ID") != nullptr;
}

bool TerminalKitty::set_terminal_size(int columns, int rows, int cell_width_px, int cell_height_px) {
    factor_ = 0;
    if (columns < 1 || rows < 1 || cell_width_px < 1 || cell_height_px < 1) return false;
    const int factor = std::min(columns * cell_width_px / screen_width_px, rows * cell_height_px / screen_height_px);
    if (factor < 1) return false;
    factor_ = factor;
    columns_ = columns;
    rows_ = rows;
    // The cells nearest to the scaled size: the terminal stretches the
    // image over them, by less than half a cell.
    auto cells_of = [](int size_px, int cell_px, int limit) {
        return std::clamp((2 * size_px + cell_px) / (2 * cell_px), 1, limit);
    };
    image_columns_ = cells_of(screen_width_px * factor, cell_width_px, columns);
    image_rows_ = cells_of(screen_height_px * factor, cell_height_px, rows);
    left_ = 1 + (columns - image_columns_) / 2;
    top_ = 1 + (rows - image_rows_) / 2;
    const std::size_t cells = static_cast<std::size_t>(columns) * rows;
    text_.assign(cells, no_text);
    shown_.assign(cells, Look{});
    clear_screen_ = true;
    redraw_all_ = true;
    pending_ = false;
    cursor_column_ = 0;
    cursor_row_ = 0;
    colours_set_.clear();
    return true;
}

void TerminalKitty::present(const ScreenModel& model, std::string& out, std::size_t budget) {
    if (factor_ == 0) return;
    const std::size_t limit = out.size() + budget;
    if (clear_screen_) {
        out += "\x1b[0m\x1b[2J";
        colours_set_ = "\x1b[0m";
        clear_screen_ = false;
    }
    if (redraw_all_ || model.change_count() != seen_) {
        text_colours_ = readable_text_colours(model);
        compute_text(model);
        send_image(model, out);
        seen_ = model.change_count();
        redraw_all_ = false;
    }
    const int cells = static_cast<int>(shown_.size());
    for (int cell = 0; cell < cells; ++cell) {
        const Look look = text_[cell] == no_text
                              ? Look{}
                              : Look{text_[cell], text_colours_.foreground, text_colours_.background};
        if (shown_[cell] == look) continue;
        if (out.size() >= limit) {
            pending_ = true;
            return;
        }
        send_cell(cell, look, out);
        shown_[cell] = look;
    }
    pending_ = false;
}

// Each run of characters on a text row is written from where the run
// begins on the image, on the terminal row through the middle of the text
// row, or on the first row below the text before it when the image is too
// small for a row each. The cells of the image that the run's cells cover
// (those whose middle lies in them) are blanked in the text background.
void TerminalKitty::compute_text(const ScreenModel& model) {
    std::fill(text_.begin(), text_.end(), no_text);
    struct Run {
        int text_row;
        int first;  // columns of the text row, first and last
        int last;
        int row;    // terminal row of the text, from 0
        int start;  // terminal column of the first character, from 0
    };
    std::vector<Run> runs;
    int last_row = -1;
    for (int row = 1; row <= text_rows; ++row) {
        const int middle_y = (row - 1) * cell_size_px + cell_size_px / 2;
        const int terminal_row = std::max(top_ - 1 + middle_y * image_rows_ / screen_height_px, last_row + 1);
        if (terminal_row >= rows_) break;
        bool row_used = false;
        int column = 1;
        while (column <= text_columns) {
            if (!model.cell_character(row, column)) {
                ++column;
                continue;
            }
            const int run_first = column;
            int run_last = column;
            while (run_last < text_columns && model.cell_character(row, run_last + 1)) ++run_last;
            column = run_last + 1;
            // The text itself without the blanks around it; a run of blanks
            // alone shows as the image does.
            int first = run_first;
            int last = run_last;
            while (first <= last && is_blank(*model.cell_character(row, first))) ++first;
            while (last >= first && is_blank(*model.cell_character(row, last))) --last;
            if (first > last) continue;
            row_used = true;
            runs.push_back({row, first, last, terminal_row,
                            left_ - 1 + (first - 1) * cell_size_px * image_columns_ / screen_width_px});

            // In units of 1 / (2 * image cells) of a screen point, a cell's
            // middle against the run's edges.
            const long top = (row - 1) * cell_size_px * 2L * image_rows_;
            const long bottom = row * cell_size_px * 2L * image_rows_;
            const long left = (run_first - 1) * cell_size_px * 2L * image_columns_;
            const long right = run_last * cell_size_px * 2L * image_columns_;
            for (int t = 0; t < image_rows_; ++t) {
                const long middle = (2L * t + 1) * screen_height_px;
                if ((middle < top || middle >= bottom) && top_ - 1 + t != terminal_row) continue;
                for (int i = 0; i < image_columns_; ++i) {
                    const long centre = (2L * i + 1) * screen_width_px;
                    if (centre < left || centre >= right) continue;
                    text_[static_cast<std::size_t>(top_ - 1 + t) * columns_ + left_ - 1 + i] = ' ';
                }
            }
        }
        if (row_used) last_row = terminal_row;
    }
    for (const Run& run : runs) {
        for (int column = run.first; column <= run.last; ++column) {
            const int at = run.start + column - run.first;
            if (at >= columns_) break;
            const std::uint8_t code = *model.cell_character(run.text_row, column);
            text_[static_cast<std::size_t>(run.row) * columns_ + at] = is_blank(code) ? ' ' : code;
        }
    }
}

void TerminalKitty::send_image(const ScreenModel& model, std::string& out) {
    std::string png;
    if (!encode_png(model, PngColours::indexed, png).empty()) return;
    const std::string data = base64_of(png);
    cursor_column_ = 0;  // the image goes where it begins, whatever was before
    move_to(left_, top_, out);
    // The cursor stays where the image begins (C=1), and no answer comes
    // (q=2): nothing reads the terminal for one.
    std::size_t at = 0;
    do {
        const std::size_t size = std::min(chunk_bytes, data.size() - at);
        out += "\x1b_G";
        if (at == 0) {
            out += "a=T,f=100,i=";
            out += image_id;
            out += ",p=1,q=2,C=1,c=";
            add_number(out, image_columns_);
            out += ",r=";
            add_number(out, image_rows_);
            out += ",z=";
            out += image_depth;
            out += ',';
        } else {
            out += "q=2,";
        }
        at += size;
        out += at < data.size() ? "m=1;" : "m=0;";
        out.append(data, at - size, size);
        out += "\x1b\\";
    } while (at < data.size());
}

void TerminalKitty::send_cell(int cell, const Look& look, std::string& out) {
    const int column = 1 + cell % columns_;
    const int row = 1 + cell / columns_;
    move_to(column, row, out);
    // A cell that shows the image has the terminal's own background.
    std::string colours = "\x1b[0m";
    if (look.text != no_text) {
        colours = "\x1b[38;2;";
        add_rgb(colours, look.foreground);
        colours += ";48;2;";
        add_rgb(colours, look.background);
        colours += 'm';
    }
    if (colours != colours_set_) {
        out += colours;
        colours_set_ = colours;
    }
    out += look.text == no_text ? std::string_view(" ") : cp437_glyph(static_cast<std::uint8_t>(look.text));
    cursor_column_ = column < columns_ ? column + 1 : 0;
}

void TerminalKitty::move_to(int column, int row, std::string& out) {
    if (cursor_column_ == column && cursor_row_ == row) return;
    out += "\x1b[";
    add_number(out, row);
    out += ';';
    add_number(out, column);
    out += 'H';
    cursor_column_ = column;
    cursor_row_ = row;
}
