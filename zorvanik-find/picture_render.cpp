/*
 * Turns a candidate's bytes into RGB rows. render_candidate fetches the palette once, sizes the
 * buffer for the rows wanted and has render_row fill it from the top; a caller that wants no whole
 * picture in memory can pair palette_of with render_row the same way. Bytes beyond the end of the
 * data read as 0, so a candidate that runs past it still gives full rows.
 */
#include "zorvanik-find/picture_render.h"

#include <algorithm>

// render_row never looks at the palette of a direct-colour candidate, so an empty one will do
// there.
PaletteLevels palette_of(FileBytes bytes, const Candidate& candidate) {
    return candidate.kind == PictureKind::indexed
               ? palette_levels_at(bytes, candidate.palette_offset)
               : PaletteLevels{};
}

void render_row(FileBytes bytes, const Candidate& candidate, const PaletteLevels& palette, int y,
                std::uint8_t* row) {
    const auto width = static_cast<std::size_t>(candidate.width_px);
    const std::size_t first =
        static_cast<std::size_t>(candidate.header) +
        static_cast<std::size_t>(y) * width * static_cast<std::size_t>(candidate.bytes_per_pixel());
    for (std::size_t x = 0; x < width; ++x) {
        const std::size_t at = first + x * static_cast<std::size_t>(candidate.bytes_per_pixel());
        Levels levels;
        if (candidate.kind == PictureKind::indexed) {
            levels = palette[at < bytes.size() ? bytes[at] : 0];
        } else {
            // Colour words are stored high byte first: the bytes 0x12 0x34 make 0x1234.
            const unsigned high = at < bytes.size() ? bytes[at] : 0;
            const unsigned low = at + 1 < bytes.size() ? bytes[at + 1] : 0;
            levels = levels_of_word(static_cast<std::uint16_t>(high << 8 | low));
        }
        row[3 * x] = static_cast<std::uint8_t>(levels.red * 8);
        row[3 * x + 1] = static_cast<std::uint8_t>(levels.green * 8);
        row[3 * x + 2] = static_cast<std::uint8_t>(levels.blue * 8);
    }
}

RgbPicture render_candidate(FileBytes bytes, const Candidate& candidate, int rows_wanted) {
    // A negative count asks for the full height, and a count above the height is cut to it.
    const int rows =
        rows_wanted < 0 ? candidate.height_px : std::min(rows_wanted, candidate.height_px);
    RgbPicture picture{candidate.width_px, rows, {}};
    const std::size_t row_bytes = 3 * static_cast<std::size_t>(candidate.width_px);
    picture.rgb.resize(row_bytes * static_cast<std::size_t>(rows));
    const PaletteLevels palette = palette_of(bytes, candidate);
    for (int y = 0; y < rows; ++y)
        render_row(bytes, candidate, palette, y, picture.rgb.data() + y * row_bytes);
    return picture;
}
