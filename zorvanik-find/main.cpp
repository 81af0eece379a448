#include <cstdio>
#include <string>

#include "zorvanik-find/finder.h"
#include "zorvanik-find/mapped_file.h"

int main(int argc, char** argv) {
    if (argc < 2) return 2;
    MappedFile file;
    std::string reason;
    if (file.open(argv[1], reason) != OpenOutcome::opened) return 1;
    for (const Candidate& c : find_pictures(file.bytes())) {
        if (c.kind == PictureKind::indexed)
            std::printf("indexed\t%lld\t%lld\t%d\t%d\t%.4f\n", (long long)c.palette_location(), (long long)c.header,
                        c.width_px, c.height_px, c.score);
        else
            std::printf("direct\t-\t%lld\t%d\t%d\t%.4f\n", (long long)c.header, c.width_px, c.height_px, c.score);
    }
}
