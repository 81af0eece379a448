#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The file system's side of the byte-file service: each operation is one
// platform call (or a short fixed sequence of them), with no buffer and no
// cache. A failure comes back as the platform's error code (errno); the
// service turns codes into error numbers through its one table.
namespace byte_file_platform {

using Handle = int;

enum class Access { read_write, write_only, read_only };

struct Opened {
    Handle handle = -1;
    int error = 0;
};
// Opens an existing file, neither creating nor emptying it, with no lock.
Opened open_existing(const std::string& path, Access access);

// Creates an empty file with ordinary permissions and closes it at once.
// An entry that exists already counts as created: the open that follows
// decides what it is. Returns 0 or the error code.
int create_empty(const std::string& path);

struct Transfer {
    int count = 0;  // bytes moved: 0 or 1
    std::uint8_t byte = 0;
    int error = 0;
};
Transfer read_one(Handle handle, std::int64_t offset);
Transfer write_one(Handle handle, std::int64_t offset, std::uint8_t byte);

struct Status {
    std::int64_t size = 0;
    bool directory = false;
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    int error = 0;
};
Status describe(Handle handle);

// Returns 0 or the error code; the handle is gone either way.
int close_handle(Handle handle);

enum class Entry { present, absent, unknown };
// Whether the directory entry exists under exactly this name (a link
// counts, whether or not its target exists).
Entry look_for_entry(const std::string& path);
bool is_directory(const std::string& path);
// The names in a directory, without "." and ".."; empty when it cannot be
// read.
std::vector<std::string> list_directory(const std::string& path);

}  // namespace byte_file_platform
