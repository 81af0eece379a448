#include "zorvanik/views.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <source_location>

#include "display/display.h"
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

// The view in whole numbers, where they give exactly what the numeric
// rules give: a whole read position within 32 bits (from which every
// later one is whole and exact too, and never beyond the file's size when
// read) and a width that the column reaches. A point's coordinates are
// then whole, so rounding them changes nothing. Returns false, having done
// nothing, where the rules must be followed step by step.
bool draw_whole_linear_view() {
    const PositionCounter start = store_counter(inspector.header + 1);
    if (!(start >= 1 && start <= std::numeric_limits<std::int32_t>::max()) ||
        start != std::floor(start)) {
        return false;
    }
    const std::optional<std::int32_t> per_row = pixels_per_row(inspector.width);
    if (!per_row) return false;
    auto read_position = static_cast<std::int64_t>(start);
    std::int32_t column = 0;
    std::int32_t row = 0;
    for (;;) {
        if (read_position > file_size(data_file, size_site) || row >= rows_drawn) break;
        plot_whole_point(column, row, read_point_at(static_cast<std::int32_t>(read_position)),
                         plot_site);
        if (++column >= *per_row) {
            column = 0;
            ++row;
        }
        ++read_position;
    }
    return true;
}

}  // namespace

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
