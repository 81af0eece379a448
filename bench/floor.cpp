// The floor the tools are measured against: exactly the platform calls the
// conversions and the inspector's view must make, and nothing else.
//   floor velbrum DATA OUTPUT PALETTE HEADER   size query, pixel read, two
//                                              palette reads, three writes
//                                              per pixel
//   floor quodex DATA OUTPUT                   size query, two reads, three
//                                              writes per pixel
//   floor view DATA HEADER                     size query and one read per
//                                              point of a 320x200 view
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

unsigned char read_at(int descriptor, long long position) {
    unsigned char byte = 0;
    if (pread(descriptor, &byte, 1, position - 1) != 1) byte = 0;
    return byte;
}

void write_at(int descriptor, long long position, unsigned char byte) {
    if (pwrite(descriptor, &byte, 1, position - 1) != 1) std::exit(2);
}

long long size_of(int descriptor) {
    struct stat status {};
    fstat(descriptor, &status);
    return status.st_size;
}

unsigned char output_byte(unsigned word, int shift) {
    return static_cast<unsigned char>(((word >> shift) & 31) * 8);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) return 2;
    std::string job = argv[1];
    int data = open(argv[2], O_RDWR);
    if (data < 0) return 2;
    if (job == "velbrum" && argc == 6) {
        int output = open(argv[3], O_RDWR | O_CREAT, 0644);
        long long palette = std::atoll(argv[4]);
        long long header = std::atoll(argv[5]);
        for (long long position = header + 1; position <= size_of(data); ++position) {
            unsigned entry = read_at(data, position);
            unsigned word =
                read_at(data, palette + 2 * entry) * 256u + read_at(data, palette + 2 * entry + 1);
            long long k = position - header;
            write_at(output, 3 * k - 2, output_byte(word, 0));
            write_at(output, 3 * k - 1, output_byte(word, 5));
            write_at(output, 3 * k, output_byte(word, 10));
        }
        return 0;
    }
    if (job == "quodex" && argc == 4) {
        int output = open(argv[3], O_RDWR | O_CREAT, 0644);
        long long out = 1;
        for (long long position = 1; position <= size_of(data); position += 2, out += 3) {
            unsigned word = read_at(data, position) * 256u + read_at(data, position + 1);
            write_at(output, out, output_byte(word, 0));
            write_at(output, out + 1, output_byte(word, 5));
            write_at(output, out + 2, output_byte(word, 10));
        }
        return 0;
    }
    if (job == "view" && argc == 4) {
        long long position = std::atoll(argv[3]) + 1;
        unsigned sum = 0;
        for (int point = 0; point < 64000 && position <= size_of(data); ++point, ++position) {
            sum += read_at(data, position);
        }
        return sum == 0xFFFFFFFFu ? 1 : 0;
    }
    return 2;
}
