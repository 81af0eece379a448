#include <png.h>

#include "zorvanik-find/png_file.h"

std::string write_png_file(const std::string& path, const RgbPicture& picture) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(picture.width_px);
    image.height = static_cast<png_uint_32>(picture.height_px);
    image.format = PNG_FORMAT_RGB;
    const int written = png_image_write_to_file(&image, path.c_str(), 0, picture.rgb.data(), 0, nullptr);
    std::string reason;
    if (written == 0) reason = image.message[0] != '\0' ? image.message : "the PNG could not be written";
    png_image_free(&image);
    return reason;
}
