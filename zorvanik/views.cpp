#include "zorvanik/views.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <source_location>

#include "display/display.h"
#include "display/screen_model.h"
#include "zorvanik/inspector_state.h"
#include "zorvanik/status_lines.h"

namespace {

// Rows from 0 up to this one are drawn.
constexpr int rows_drawn = 200;
constexpr float last_row_end = rows_drawn;
constexpr int tile_size = 8;

// Both forms of the linear view make their reads, size questions and
// points from these places, so that a failure names the same one.
const std::source_location read_site = std::source_location::current();
const std::source_location size_site = std::source_location::current();
const std::source_location plot_site = std::source_location::current();

std::uint8_t read_point_at(std::int32_t position) {
    return read_byte_at(data_file, FilePosition{position}, read_site);
}

std::int16_t read_point(PositionCounter position) {
    return read_point_at(to_int32(position, read_site));
}

bool past_end(PositionCounter read_position) {
    return read_position > file_size(data_file, size_site);
}

// The pixels in a row of the linear view: the whole numbers from 0 that
// the column passes before it reaches the width, at least one; nothing
// when the column would never reach it exactly (no width, or a width
// beyond the whole numbers of single precision).
std::optional<std::int32_t> pixels_per_row(float width) {
    if (!(width <= exact_single_limit)) return std::nullopt;
    if (width <= 1) return 1;
    return static_cast<std::int32_t>(std::ceil(width));
}

// Draws the view in whole numbers where whole_linear_view finds that they
// give exactly what the numeric rules give. Returns false, having done
// nothing, where the rules must be followed step by step.
bool draw_whole_linear_view() {
    const std::optional<WholeView> view = whole_linear_view(inspector.header, inspector.width);
    if (!view) return false;
    std::int64_t read_position = view->first_position;
    std::int32_t column = 0;
    std::int32_t row = 0;
    for (;;) {
        if (read_position > file_size(data_file, size_site) || row >= rows_drawn) break;
        plot_whole_point(column, row, read_point_at(static_cast<std::int32_t>(read_position)),
                         plot_site);
        if (++column >= view->pixels_per_row) {
            column = 0;
            ++row;
        }
        ++read_position;
    }
    return true;
}

}  // namespace

// A whole read position within 32 bits (from which every later one is
// whole and exact too, and never beyond the file's size when read) and a
// width that the column reaches. A point's coordinates are then whole, so
// rounding them changes nothing.
std::optional<WholeView> whole_linear_view(PositionCounter header, float width) {
    const PositionCounter start = store_counter(header + 1);
    if (!(start >= 1 && start <= std::numeric_limits<std::int32_t>::max()) ||
        start != std::floor(start)) {
        return std::nullopt;
    }
    const std::optional<std::int32_t> per_row = pixels_per_row(width);
    if (!per_row) return std::nullopt;
    return WholeView{static_cast<std::int64_t>(start), *per_row};
}

std::int64_t plotted_points(const WholeView& view, std::int32_t size_bytes) {
    const std::int64_t up_to_end = std::max<std::int64_t>(size_bytes - view.first_position + 1, 0);
    return std::min<std::int64_t>(up_to_end, std::int64_t{rows_drawn} * view.pixels_per_row);
}

std::int32_t ask_linear_view_size() { return file_size(data_file, size_site); }

void draw_linear_view(ViewArithmetic arithmetic) {
    if (arithmetic == ViewArithmetic::by_the_rules || !draw_whole_linear_view()) {
        PositionCounter read_position = store_counter(inspector.header + 1);
        float column = 0;
        float row = 0;
        while (!past_end(read_position) && row < last_row_end) {
            plot_point(column, row, read_point(read_position), plot_site);
            column = store_single(column + Working{1});
            if (column >= inspector.width) {
                column = 0;
                row = store_single(row + Working{1});
            }
            read_position = store_counter(read_position + 1);
        }
    }
    print_status_lines();
}

void draw_covered_linear_view(const WholeView& view, std::int64_t points) {
    const ScreenModel& model = *graphics_screen_model();
    // The columns that land on the screen are those whose low 16 bits are
    // 0 to 319; a point that several columns land on is plotted by each of
    // them, in the order of the view.
    constexpr std::int64_t column_wrap = 65536;
    for (int cell_row = 1; cell_row <= text_rows; ++cell_row) {
        for (int cell_column = 1; cell_column <= text_columns; ++cell_column) {
            if (!model.cell_character(cell_row, cell_column)) continue;
            const int left = (cell_column - 1) * cell_size_px;
            const int top = (cell_row - 1) * cell_size_px;
            for (int y = top; y < top + cell_size_px && y < rows_drawn; ++y) {
                const std::int64_t row_start = std::int64_t{y} * view.pixels_per_row;
                for (int x = left; x < left + cell_size_px; ++x) {
                    for (std::int64_t column = x;
                         column < view.pixels_per_row && row_start + column < points;
                         column += column_wrap) {
                        const std::int64_t position = view.first_position + row_start + column;
                        plot_whole_point(static_cast<std::int32_t>(column), y,
                                         read_point_at(static_cast<std::int32_t>(position)),
                                         plot_site);
                    }
                }
            }
        }
    }
    print_status_lines();
}

void draw_tile_view() {
    PositionCounter read_position = store_counter(inspector.header + 1);
    float tile_column = 0;
    float tile_row = 0;
    while (!past_end(read_position) && tile_row < last_row_end) {
        for (int in_tile_row = 0; in_tile_row < tile_size; ++in_tile_row) {
            for (int in_tile_column = 0; in_tile_column < tile_size; ++in_tile_column) {
                plot_point(tile_column + static_cast<Working>(in_tile_column),
                           tile_row + static_cast<Working>(in_tile_row), read_point(read_position));
                read_position = store_counter(read_position + 1);
            }
        }
        tile_column = store_single(tile_column + Working{tile_size});
        if (tile_column >= inspector.width) {
            tile_column = 0;
            tile_row = store_single(tile_row + Working{tile_size});
        }
    }
}
