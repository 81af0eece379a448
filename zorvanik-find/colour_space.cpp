#include "zorvanik-find/colour_space.h"

#include <algorithm>
#include <memory>

#include "zorvanik-find/wide_loop.h"

namespace {

// Entry `entry` of the palette at `offset`; words past the file's end read 0.
std::uint16_t palette_word(FileBytes bytes, ByteOffset offset, std::size_t entry) {
    const auto high_at = static_cast<std::size_t>(offset) + 2 * entry;
    const unsigned high = high_at < bytes.size() ? bytes[high_at] : 0;
    const unsigned low = high_at + 1 < bytes.size() ? bytes[high_at + 1] : 0;
    return static_cast<std::uint16_t>(high << 8 | low);
}

// The 256 words from `words` packed, in a loop the compiler widens.
WIDE_LOOP void pack_words(const std::uint8_t* words, PackedColour* packed) {
    for (std::size_t entry = 0; entry < 256; ++entry) {
        const auto word = static_cast<std::uint16_t>(words[2 * entry] << 8 | words[2 * entry + 1]);
        packed[entry] = packed_of_word(word);
    }
}

}  // namespace

PaletteLevels palette_levels_at(FileBytes bytes, ByteOffset offset) {
    PaletteLevels palette{};
    for (std::size_t entry = 0; entry < palette.size(); ++entry)
        palette[entry] = levels_of_word(palette_word(bytes, offset, entry));
    return palette;
}

PackedPalette packed_palette_at(FileBytes bytes, ByteOffset offset) {
    PackedPalette palette{};
    // (A palette wholly in the file, as most are, is read straight.)
    if (offset >= 0 && offset + 512 <= static_cast<ByteOffset>(bytes.size())) {
        pack_words(bytes.data() + offset, palette.data());
        return palette;
    }
    for (std::size_t entry = 0; entry < palette.size(); ++entry)
        palette[entry] = packed_of_word(palette_word(bytes, offset, entry));
    return palette;
}

namespace {

// colour_distance between every two entries of levels level by level, row
// after row of `table`: the loop over the second entry is widened.
WIDE_LOOP void fill_distances(const std::array<std::array<std::uint8_t, 256>, 3>& levels,
                              std::uint8_t* table) {
    for (std::size_t a = 0; a < 256; ++a) {
        std::uint8_t* row = table + (a << 8);
        for (std::size_t b = 0; b < 256; ++b) {
            row[b] = static_cast<std::uint8_t>(level_distance(levels[0][a], levels[0][b]) +
                                               level_distance(levels[1][a], levels[1][b]) +
                                               level_distance(levels[2][a], levels[2][b]));
        }
    }
}

}  // namespace

PaletteDistances::PaletteDistances(const PaletteLevels& palette)
    : table_(std::make_unique_for_overwrite<std::uint8_t[]>(65536)) {
    std::array<std::array<std::uint8_t, 256>, 3> levels{};
    for (std::size_t entry = 0; entry < 256; ++entry) {
        levels[0][entry] = palette[entry].red;
        levels[1][entry] = palette[entry].green;
        levels[2][entry] = palette[entry].blue;
    }
    fill_distances(levels, table_.get());
}
