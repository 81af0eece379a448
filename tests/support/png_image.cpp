/*
 * Reads PNG files or bytes into plain RGB through libpng's simplified interface and compares two
 * pictures. Both readers start a png_image and pass it to finish_rgb_png, which checks the format,
 * sets the output layout and ends the read. An empty string from compare_with_golden means that
 * the pictures match.
 */
#include "support/png_image.h"

#include <png.h>

#include <cstdio>
#include <filesystem>

namespace {

// `image` has begun reading.
std::optional<RgbImage> finish_rgb_png(png_image& image) {
    // Judged before the format is overwritten below. Grey, alpha and 16-bit linear pictures are
    // turned away, and the reader's state is freed by hand, as no finish call follows.
    if ((image.format & PNG_FORMAT_FLAG_COLOR) == 0 ||
        (image.format & PNG_FORMAT_FLAG_ALPHA) != 0 ||
        (image.format & PNG_FORMAT_FLAG_LINEAR) != 0) {
        png_image_free(&image);
        return std::nullopt;
    }
    // Has to come before PNG_IMAGE_SIZE, which works from this format: 300 by 200 points give
    // 180000 bytes.
    image.format = PNG_FORMAT_RGB;
    RgbImage result;
    result.width = static_cast<int>(image.width);
    result.height = static_cast<int>(image.height);
    result.rgb.resize(PNG_IMAGE_SIZE(image));
    if (png_image_finish_read(&image, nullptr, result.rgb.data(), 0, nullptr) == 0) {
        png_image_free(&image);
        return std::nullopt;
    }
    return result;
}

}  // namespace

std::optional<RgbImage> read_rgb_png(const std::string& path) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (png_image_begin_read_from_file(&image, path.c_str()) == 0) return std::nullopt;
    return finish_rgb_png(image);
}

std::optional<RgbImage> decode_rgb_png(const std::string& bytes) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    // libpng reads on from `bytes` until the finish call, so the string must live that long.
    if (png_image_begin_read_from_memory(&image, bytes.data(), bytes.size()) == 0)
        return std::nullopt;
    return finish_rgb_png(image);
}

std::string compare_with_golden(const std::string& actual_path, const std::string& golden_path) {
    std::optional<RgbImage> actual = read_rgb_png(actual_path);
    if (!actual) return "the actual picture " + actual_path + " is no RGB PNG";
    std::optional<RgbImage> golden = read_rgb_png(golden_path);
    std::string difference;
    if (!golden) {
        difference = "no golden picture " + golden_path;
    } else if (golden->width != actual->width || golden->height != actual->height) {
        difference = "size " + std::to_string(actual->width) + "x" +
                     std::to_string(actual->height) + ", golden " + std::to_string(golden->width) +
                     "x" + std::to_string(golden->height);
    } else {
        for (std::size_t i = 0; i < actual->rgb.size(); ++i) {
            if (actual->rgb[i] == golden->rgb[i]) continue;
            // At width 320, byte 1000 is in point 333, thus x 13, y 1.
            const std::size_t point = i / 3;
            difference = "first difference at x " + std::to_string(point % actual->width) + ", y " +
                         std::to_string(point / actual->width);
            break;
        }
    }
    if (difference.empty()) return {};
    // menu.png gives menu-ACTUAL.png in the same directory; the copy throws if that directory is
    // missing.
    std::filesystem::path written = golden_path;
    written.replace_filename(written.stem().string() + "-ACTUAL.png");
    std::filesystem::copy_file(actual_path, written,
                               std::filesystem::copy_options::overwrite_existing);
    return difference + "; the actual picture is " + written.string();
}
