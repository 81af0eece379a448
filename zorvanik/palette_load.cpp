#include "zorvanik/palette_load.h"

#include "common/colour_word.h"
#include "display/display.h"
#include "zorvanik/inspector_state.h"

namespace {

std::uint8_t read_palette_byte(Working position) {
    return read_byte_at(data_file, FilePosition{to_int32(position)});
}

}  // namespace

void load_palette() {
    if (inspector.palette_location < 1) inspector.palette_location = 1;
    for (int index = 0; index <= 255; ++index) {
        // Each position is a sum in the working precision, rounded once: a
        // fractional palette location reads at rounded positions, ties to even.
        const Working high_position = inspector.palette_location + 2 * static_cast<Working>(index);
        const std::uint8_t high = read_palette_byte(high_position);
        const std::uint8_t low = read_palette_byte(high_position + 1);
        const ChannelLevels levels = decode_colour_word(high, low);
        const std::int32_t colour = to_display_channel(levels.blue) * 65536 +
                                    to_display_channel(levels.green) * 256 +
                                    to_display_channel(levels.red);
        set_palette_entry(to_int16(index), colour);
    }
}
