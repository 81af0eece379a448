/*
 * Encodes RGB rows as a PNG through libpng. write_png_file wraps a finished picture as a row
 * filler and passes it to write_png_rows, which opens the file, creates the libpng structures and
 * leaves the encoding to write_rows. What must be released sits in one PngWrite, so each return
 * after its creation frees it.
 */
#include <png.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "zorvanik-find/png_file.h"

std::string write_png_file(const std::string& path, const RgbPicture& picture) {
    return write_png_rows(path, picture.width_px, picture.height_px, [&](int y, std::uint8_t* row) {
        const std::size_t row_bytes = 3 * static_cast<std::size_t>(picture.width_px);
        // Relies on the picture's buffer holding 3 * width * height bytes.
        std::memcpy(row, picture.rgb.data() + static_cast<std::size_t>(y) * row_bytes, row_bytes);
    });
}

namespace {

// libpng reports errors by a long jump back into the function that set it
// up; everything that must be released lives outside that function.
struct PngWrite {
    std::FILE* file = nullptr;
    png_structp png = nullptr;
    png_infop info = nullptr;
    std::vector<std::uint8_t> row;
    ~PngWrite() {
        // Destroying the write structure frees the info structure with it but does not close the
        // file, which is closed separately below.
        if (png != nullptr) png_destroy_write_struct(&png, info != nullptr ? &info : nullptr);
        if (file != nullptr) std::fclose(file);
    }
};

// Returns false when libpng failed; no C++ object with a destructor is
// created between the setjmp and the end.
bool write_rows(PngWrite& write, int width_px, int height_px, const RowFiller& fill_row) {
    // The first pass gets 0 here and goes on; a libpng error in a later call comes back to this
    // line with a nonzero value. It has to stand before those calls, or they would have nowhere to
    // jump to.
    if (setjmp(png_jmpbuf(write.png))) return false;
    png_init_io(write.png, write.file);
    png_set_IHDR(write.png, write.info, static_cast<png_uint_32>(width_px),
                 static_cast<png_uint_32>(height_px), 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(write.png, write.info);
    for (int y = 0; y < height_px; ++y) {
        // The one buffer is used again for each row, so a filler that leaves bytes unset repeats
        // those of the row before.
        fill_row(y, write.row.data());
        png_write_row(write.png, write.row.data());
    }
    png_write_end(write.png, nullptr);
    return true;
}

}  // namespace

std::string write_png_rows(const std::string& path, int width_px, int height_px,
                           const RowFiller& fill_row) {
    if (width_px <= 0 || height_px <= 0) return "the picture is empty";
    PngWrite write;
    write.row.resize(3 * static_cast<std::size_t>(width_px));
    // Opening for writing empties an existing file, so the size check comes first and an empty
    // picture leaves that file as it was.
    write.file = std::fopen(path.c_str(), "wb");
    if (write.file == nullptr) return std::strerror(errno);
    write.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (write.png != nullptr) write.info = png_create_info_struct(write.png);
    if (write.png == nullptr || write.info == nullptr) return "out of memory";
    if (!write_rows(write, width_px, height_px, fill_row)) return "the PNG could not be written";
    // Bytes may still wait in the stream's buffer; flushing here lets a full disk be reported,
    // which the destructor could not do.
    if (std::fflush(write.file) != 0) return std::strerror(errno);
    return "";
}
