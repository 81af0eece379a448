#include <png.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "display/snapshot.h"

namespace {

// libpng reports its errors through longjmp; the message is kept for the
// caller.
struct PngFailure {
    std::string message;
};

void on_png_error(png_structp png, png_const_charp message) {
    static_cast<PngFailure*>(png_get_error_ptr(png))->message = message;
    png_longjmp(png, 1);
}

void on_png_warning(png_structp, png_const_charp) {}

struct ClosedFile {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

std::string write_png(std::FILE* file, const std::vector<png_byte>& pixels) {
    PngFailure failure;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &failure, on_png_error, on_png_warning);
    if (png == nullptr) return "out of memory";
    png_infop info = png_create_info_struct(png);
    if (info == nullptr) {
        png_destroy_write_struct(&png, nullptr);
        return "out of memory";
    }
    std::vector<png_const_bytep> rows(screen_height_px);
    for (int y = 0; y < screen_height_px; ++y) rows[y] = &pixels[static_cast<std::size_t>(y) * screen_width_px * 3];
    if (setjmp(png_jmpbuf(png)) != 0) {
        png_destroy_write_struct(&png, &info);
        return failure.message;
    }
    png_init_io(png, file);
    png_set_IHDR(png, info, screen_width_px, screen_height_px, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    png_write_rows(png, const_cast<png_bytepp>(rows.data()), screen_height_px);
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return {};
}

}  // namespace

std::string write_snapshot(const ScreenModel& model, const std::string& path) {
    std::vector<png_byte> pixels(static_cast<std::size_t>(screen_width_px) * screen_height_px * 3);
    const std::uint8_t* points = model.points();
    for (std::size_t i = 0; i < static_cast<std::size_t>(screen_width_px) * screen_height_px; ++i) {
        PaletteColour colour = model.palette_entry(points[i]);
        pixels[3 * i] = channel_byte(colour.red);
        pixels[3 * i + 1] = channel_byte(colour.green);
        pixels[3 * i + 2] = channel_byte(colour.blue);
    }
    std::unique_ptr<std::FILE, ClosedFile> file(std::fopen(path.c_str(), "wb"));
    if (file == nullptr) return std::strerror(errno);
    std::string failure = write_png(file.get(), pixels);
    if (!failure.empty()) return failure;
    if (std::fclose(file.release()) != 0) return std::strerror(errno);
    return {};
}
