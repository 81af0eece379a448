// make_samples DIRECTORY: writes the sample data files SAMPLE.DAT and
// DIRECT.DAT into DIRECTORY, which must exist. The build runs it; the files
// are the same bytes on every run.

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "samples/sample_file.h"
#include "samples/sample_layout.h"

namespace {

bool write_bytes(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    out.close();
    if (!out) {
        std::fprintf(stderr, "make_samples: cannot write %s\n", path.c_str());
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_samples DIRECTORY\n");
        return 2;
    }
    const std::string directory = argv[1];
    const bool written =
        write_bytes(directory + "/" + sample_file_name, sample::make_sample_file()) &&
        write_bytes(directory + "/" + direct_file_name, sample::make_direct_file());
    return written ? 0 : 1;
}
