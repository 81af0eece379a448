#include "zorvanik-find/colour_space.h"

PaletteLevels palette_levels_at(FileBytes bytes, ByteOffset offset) {
    PaletteLevels palette{};
    for (std::size_t entry = 0; entry < palette.size(); ++entry) {
        const auto high_at = static_cast<std::size_t>(offset) + 2 * entry;
        const unsigned high = high_at < bytes.size() ? bytes[high_at] : 0;
        const unsigned low = high_at + 1 < bytes.size() ? bytes[high_at + 1] : 0;
        palette[entry] = levels_of_word(static_cast<std::uint16_t>(high << 8 | low));
    }
    return palette;
}

PackedPalette packed_palette_at(FileBytes bytes, ByteOffset offset) {
    const PaletteLevels levels = palette_levels_at(bytes, offset);
    PackedPalette palette{};
    for (std::size_t entry = 0; entry < palette.size(); ++entry)
        palette[entry] = packed_of_levels(levels[entry]);
    return palette;
}
