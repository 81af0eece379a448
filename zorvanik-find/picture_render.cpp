#include "zorvanik-find/picture_render.h"

#include "zorvanik-find/colour_space.h"

RgbPicture render_candidate(FileBytes bytes, const Candidate& candidate) {
    RgbPicture picture{candidate.width_px, candidate.height_px, {}};
    const auto pixels = static_cast<std::size_t>(candidate.width_px) * static_cast<std::size_t>(candidate.height_px);
    picture.rgb.reserve(3 * pixels);
    const PaletteLevels palette = candidate.kind == PictureKind::indexed
                                      ? palette_levels_at(bytes, candidate.palette_offset)
                                      : PaletteLevels{};
    for (std::size_t k = 0; k < pixels; ++k) {
        const std::size_t at = static_cast<std::size_t>(candidate.header) + k * candidate.bytes_per_pixel();
        Levels levels;
        if (candidate.kind == PictureKind::indexed) {
            levels = palette[at < bytes.size() ? bytes[at] : 0];
        } else {
            const unsigned high = at < bytes.size() ? bytes[at] : 0;
            const unsigned low = at + 1 < bytes.size() ? bytes[at + 1] : 0;
            levels = levels_of_word(static_cast<std::uint16_t>(high << 8 | low));
        }
        picture.rgb.push_back(static_cast<std::uint8_t>(levels.red * 8));
        picture.rgb.push_back(static_cast<std::uint8_t>(levels.green * 8));
        picture.rgb.push_back(static_cast<std::uint8_t>(levels.blue * 8));
    }
    return picture;
}
