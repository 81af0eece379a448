/*
 * The screen's points become a PNG in memory through libpng. encode_png() lays them out as RGB
 * triples or as palette indices and points a table of rows at them; write_png() passes the rows to
 * libpng, whose callbacks append the output to a string. A libpng error jumps back into
 * write_png(), which frees the structures and returns the message.
 */
#include "display/backends/png_writer.h"

#include <png.h>

#include <vector>

#include "display/snapshot.h"

namespace {

// libpng reports its errors through longjmp; the message is kept for the
// caller.
struct PngFailure {
    std::string message;
};

// libpng requires that its error handler does not return. The message is copied first, since the
// jump abandons the call that supplied it.
void on_png_error(png_structp png, png_const_charp message) {
    static_cast<PngFailure*>(png_get_error_ptr(png))->message = message;
    png_longjmp(png, 1);
}

// Without a handler of our own, libpng would print its warnings to standard error.
void on_png_warning(png_structp, png_const_charp) {}

void on_png_write(png_structp png, png_bytep data, png_size_t length) {
    static_cast<std::string*>(png_get_io_ptr(png))
        ->append(reinterpret_cast<const char*>(data), length);
}

// A string needs no flush, but with a null function libpng would fall back on its own, which takes
// the I/O pointer for a FILE.
void on_png_flush(png_structp) {}

// The rows go to `written`; an empty palette makes an RGB picture.
std::string write_png(const std::vector<png_const_bytep>& rows,
                      const std::vector<png_color>& palette, std::string& written) {
    // libpng keeps the address of this object, so it has to outlive the write structure.
    PngFailure failure;
    png_structp png =
        png_create_write_struct(PNG_LIBPNG_VER_STRING, &failure, on_png_error, on_png_warning);
    if (png == nullptr) return "out of memory";
    png_infop info = png_create_info_struct(png);
    if (info == nullptr) {
        png_destroy_write_struct(&png, nullptr);
        return "out of memory";
    }
    // Errors in the calls below return here. `png` and `info` are set before this point and left
    // alone until the final destroy, so their values still hold after a jump.
    if (setjmp(png_jmpbuf(png)) != 0) {
        png_destroy_write_struct(&png, &info);
        return failure.message;
    }
    png_set_write_fn(png, &written, on_png_write, on_png_flush);
    png_set_IHDR(png, info, screen_width_px, screen_height_px, 8,
                 palette.empty() ? PNG_COLOR_TYPE_RGB : PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (!palette.empty()) png_set_PLTE(png, info, palette.data(), static_cast<int>(palette.size()));
    png_write_info(png, info);
    // The cast only fits libpng's parameter type; the rows are read, not changed.
    png_write_rows(png, const_cast<png_bytepp>(rows.data()), screen_height_px);
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return {};
}

}  // namespace

std::string encode_png(const std::uint8_t* points_of_model,
                       const std::array<PaletteColour, palette_entries>& palette_of_model,
                       PngColours colours, std::string& bytes) {
    constexpr std::size_t points = static_cast<std::size_t>(screen_width_px) * screen_height_px;
    const bool indexed = colours == PngColours::indexed;
    const std::size_t row_bytes = indexed ? screen_width_px : screen_width_px * 3;
    std::vector<png_byte> pixels;
    std::vector<png_color> palette;
    if (indexed) {
        pixels.assign(points_of_model, points_of_model + points);
        for (const PaletteColour& colour : palette_of_model) {
            palette.push_back(
                {channel_byte(colour.red), channel_byte(colour.green), channel_byte(colour.blue)});
        }
    } else {
        pixels.resize(points * 3);
        for (std::size_t i = 0; i < points; ++i) {
            const PaletteColour colour = palette_of_model[points_of_model[i]];
            // Point 1 fills bytes 3 to 5.
            pixels[3 * i] = channel_byte(colour.red);
            pixels[3 * i + 1] = channel_byte(colour.green);
            pixels[3 * i + 2] = channel_byte(colour.blue);
        }
    }
    std::vector<png_const_bytep> rows(screen_height_px);
    // The pointers lead into `pixels`, which must not be resized from here on. In RGB a row takes
    // 960 bytes, so row 2 starts at byte 1920.
    for (int y = 0; y < screen_height_px; ++y) rows[y] = &pixels[y * row_bytes];
    // Collected apart from `bytes`, so that an error halfway leaves no partial PNG there.
    std::string written;
    std::string failure = write_png(rows, palette, written);
    if (failure.empty()) bytes += written;
    return failure;
}
