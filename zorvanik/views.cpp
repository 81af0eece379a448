#include "zorvanik/views.h"

#include "display/display.h"
#include "zorvanik/inspector_state.h"
#include "zorvanik/status_lines.h"

namespace {

constexpr float last_row_end = 200;
constexpr int tile_size = 8;

std::int16_t read_point(PositionCounter position) {
    return read_byte_at(data_file, FilePosition{to_int32(position)});
}

bool past_end(PositionCounter read_position) { return read_position > file_size(data_file); }

}  // namespace

void draw_linear_view() {
    PositionCounter read_position = store_counter(inspector.header + 1);
    float column = 0;
    float row = 0;
    while (!past_end(read_position) && row < last_row_end) {
        plot_point(column, row, read_point(read_position));
        column = store_single(column + Working{1});
        if (column >= inspector.width) {
            column = 0;
            row = store_single(row + Working{1});
        }
        read_position = store_counter(read_position + 1);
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
