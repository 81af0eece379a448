#include "display/backends/terminal_kitty.h"

#include <algorithm>

#include "display/backends/png_writer.h"

namespace {

// The image's id in every command; the deletion names it too.
constexpr std::string_view image_id = "320200";
// Below the text when the text goes over the image, else at the usual
// depth: some terminals draw the text of other cells worse while an image
// lies below text.
constexpr std::string_view depth_below_text = "-1";
constexpr std::string_view usual_depth = "0";
// Base64 bytes in one command at most, a multiple of four.
constexpr std::size_t chunk_bytes = 4096;

void add_number(std::string& out, long value) { out += std::to_string(value); }

std::string base64_of(std::string_view bytes) {
    static constexpr char digits[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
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

bool TerminalKitty::set_terminal_size(int columns, int rows, int cell_width_px,
                                      int cell_height_px) {
    factor_ = 0;
    if (columns < 1 || rows < 1 || cell_width_px < 1 || cell_height_px < 1) return false;
    const int factor = std::min(columns * cell_width_px / screen_width_px,
                                rows * cell_height_px / screen_height_px);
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
    text_.assign(static_cast<std::size_t>(columns) * rows, no_text);
    // A cleared cell shows as the image does.
    cells_.reset({columns, rows, 1, 1, columns}, CellLook{CellLook::Shows::image});
    rows_with_text_.fill(false);
    clear_screen_ = true;
    redraw_all_ = true;
    pending_ = false;
    return true;
}

void TerminalKitty::present(const ScreenModel& model, std::string& out, std::size_t budget) {
    if (factor_ == 0) return;
    const std::size_t limit = out.size() + budget;
    if (clear_screen_) {
        cells_.clear_screen(out);
        clear_screen_ = false;
    }
    if (redraw_all_ || model.change_count() != seen_) {
        text_colours_ = readable_text_colours(model);
        compute_text(model);
        send_image(model, out);
        seen_ = model.change_count();
        redraw_all_ = false;
    }
    pending_ = cells_.send_changes([this](int cell) { return look_of(cell); }, out, limit);
}

CellLook TerminalKitty::look_of(int cell) const {
    if (text_[cell] == no_text) return {CellLook::Shows::image};
    return {CellLook::Shows::character, text_colours_.foreground, text_colours_.background,
            static_cast<std::uint8_t>(text_[cell])};
}

// The text goes on lines of its own below the image where the terminal has
// rows to spare, one for each text row that has shown characters at this
// size (so that neither the lines nor the image move while a program
// redraws its text), the image and the lines centred together.
//
// Else it goes over the image: each run of characters from where the run
// begins on the image, on the terminal row through the middle of its text
// row, or on the first row below the text before it when the image is too
// small for a row each. The image then shows the run's cells in the text
// background without their glyphs, which the text stands for (the
// terminal may draw the image over the background of the text's cells,
// but below their characters).
void TerminalKitty::compute_text(const ScreenModel& model) {
    std::fill(text_.begin(), text_.end(), no_text);
    painted_.clear();
    const std::vector<TextRun> runs = find_text_runs(model);
    for (const TextRun& run : runs) rows_with_text_[run.row] = true;
    const int lines =
        static_cast<int>(std::count(rows_with_text_.begin(), rows_with_text_.end(), true));
    const int spare_rows = rows_ - image_rows_;
    const bool below = lines <= spare_rows;
    top_ = 1 + (below ? spare_rows - lines : spare_rows) / 2;

    // The terminal row (from 0) of each run's text.
    std::vector<int> run_rows;
    int last_row = -1;
    for (std::size_t r = 0; r < runs.size(); ++r) {
        const int text_row = runs[r].row;
        if (below) {
            const auto lines_before =
                std::count(rows_with_text_.begin(), rows_with_text_.begin() + text_row, true);
            run_rows.push_back(top_ - 1 + image_rows_ + static_cast<int>(lines_before));
            continue;
        }
        if (r > 0 && text_row == runs[r - 1].row) {
            run_rows.push_back(run_rows.back());
            continue;
        }
        const int middle_y = (text_row - 1) * cell_size_px + cell_size_px / 2;
        last_row = std::max(top_ - 1 + middle_y * image_rows_ / screen_height_px, last_row + 1);
        run_rows.push_back(last_row);
    }

    for (std::size_t r = 0; r < runs.size(); ++r) {
        const TextRun& run = runs[r];
        if (run_rows[r] >= rows_) break;
        if (!below) painted_.push_back({run.row, run.run_first, run.run_last});
        // The column nearest to where the text begins on the image.
        const int start_px = (run.first - 1) * cell_size_px;
        const int start =
            left_ - 1 + (2 * start_px * image_columns_ + screen_width_px) / (2 * screen_width_px);
        for (int column = run.first; column <= run.last; ++column) {
            const int at = start + column - run.first;
            if (at >= columns_) break;
            const std::uint8_t code = *model.cell_character(run.row, column);
            text_[static_cast<std::size_t>(run_rows[r]) * columns_ + at] =
                is_blank_character(code) ? ' ' : code;
        }
    }
}

void TerminalKitty::send_image(const ScreenModel& model, std::string& out) {
    std::string png;
    if (painted_.empty()) {
        if (!encode_png(model.points(), model.palette(), PngColours::indexed, png).empty()) return;
    } else {
        std::vector<std::uint8_t> points(model.points(),
                                         model.points() + screen_width_px * screen_height_px);
        std::array<PaletteColour, palette_entries> palette = model.palette();
        paint_text_background(points, palette);
        if (!encode_png(points.data(), palette, PngColours::indexed, png).empty()) return;
    }
    const std::string data = base64_of(png);
    cells_.forget_cursor();  // the image goes where it begins, whatever was before
    cells_.move_to(left_, top_, out);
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
            out += painted_.empty() ? usual_depth : depth_below_text;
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

// The entry to paint with is entry 0 when the text background is its
// colour, else black: an entry with that colour, or one that no other
// point uses, made black; with none, the darkest.
void TerminalKitty::paint_text_background(
    std::vector<std::uint8_t>& points, std::array<PaletteColour, palette_entries>& palette) const {
    auto each_painted_row = [&](auto&& take) {
        for (const Painted& run : painted_) {
            for (int y = (run.text_row - 1) * cell_size_px; y < run.text_row * cell_size_px; ++y) {
                take(&points[static_cast<std::size_t>(y) * screen_width_px +
                             (run.first - 1) * cell_size_px],
                     (run.last - run.first + 1) * cell_size_px);
            }
        }
    };
    std::uint8_t entry = background_index;
    const PaletteColour background = palette[background_index];
    if (text_colours_.background != rgb_of(background)) {
        std::array<bool, palette_entries> used{};
        each_painted_row([](std::uint8_t* line, int count) { std::fill_n(line, count, 0); });
        for (std::uint8_t point : points) used[point] = true;
        // The painted cells count as entry 0 here, so an unused entry is
        // looked for after it.
        const auto black = std::find(palette.begin(), palette.end(), PaletteColour{0, 0, 0});
        const auto unused = std::find(used.begin() + 1, used.end(), false);
        if (black != palette.end()) {
            entry = static_cast<std::uint8_t>(black - palette.begin());
        } else if (unused != used.end()) {
            entry = static_cast<std::uint8_t>(unused - used.begin());
            palette[entry] = {0, 0, 0};
        } else {
            auto brightness = [](PaletteColour c) { return c.red * 2 + c.green * 5 + c.blue; };
            entry =
                static_cast<std::uint8_t>(std::min_element(palette.begin(), palette.end(),
                                                           [&](PaletteColour a, PaletteColour b) {
                                                               return brightness(a) < brightness(b);
                                                           }) -
                                          palette.begin());
        }
    }
    each_painted_row([entry](std::uint8_t* line, int count) { std::fill_n(line, count, entry); });
}
