/*
 * The picture is encoded completely in memory before the file is opened, so a failed encoding
 * leaves an existing file untouched.
 */
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

#include "display/backends/png_writer.h"
#include "display/snapshot.h"

namespace {

struct ClosedFile {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

}  // namespace

std::string write_snapshot(const ScreenModel& model, const std::string& path) {
    std::string bytes;
    std::string failure = encode_png(model.points(), model.palette(), PngColours::rgb, bytes);
    if (!failure.empty()) return failure;
    std::unique_ptr<std::FILE, ClosedFile> file(std::fopen(path.c_str(), "wb"));
    if (file == nullptr) return std::strerror(errno);
    if (std::fwrite(bytes.data(), 1, bytes.size(), file.get()) != bytes.size())
        return std::strerror(errno);
    // Buffered bytes may fail to be written only at the close, so its result counts too. release()
    // keeps the deleter from closing the file again.
    if (std::fclose(file.release()) != 0) return std::strerror(errno);
    return {};
}
