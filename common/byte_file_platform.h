#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// The file system's side of the byte-file service: each operation is one
// platform call (or a short fixed sequence of them), with no buffer and no
// cache of its own. A failure comes back as the platform's error code
// (errno); the service turns codes into error numbers through its one
// table.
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

struct Written {
    int count =
        0;  // bytes stored, from the first on; fewer than asked when the file system stopped
    int error = 0;  // why none was stored
};
// One write of `count` bytes at `offset`.
Written write_some(Handle handle, std::int64_t offset, const std::uint8_t* bytes, int count);

struct Length {
    std::int64_t size = 0;
    int error = 0;
};
// The file's end offset, asked by moving the handle's file pointer to the
// end: cheaper than describing the file, and as exact. Only for regular
// files, whose end is their size; nothing here reads or writes through the
// file pointer.
Length end_offset(Handle handle);

struct Status {
    std::int64_t size = 0;
    bool directory = false;
    bool regular = false;
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    int error = 0;
};
Status describe(Handle handle);

enum class Coherence {
    // Mapped pages are the file system's cache itself: a mapping shows
    // every write, through any handle and by any program, at once.
    mapped_pages_show_every_write,
    // A network, user-space, kernel or unknown file system: each byte and
    // each size is asked of it in its own call.
    one_call_per_access,
};
// Whether the file's file system may be read through a mapping and asked
// for its end offset. Only local file systems known to keep one cache for
// mappings and writes qualify.
Coherence coherence_of(Handle handle);
// Tests stand in for the file system's type (as statfs names it) with
// their own answer; a null query asks the file system again. Returns the
// query it replaces.
using FileSystemTypeQuery = std::int64_t (*)(Handle handle);
FileSystemTypeQuery set_file_system_type_query(FileSystemTypeQuery query);

// The length of a mapped window and the alignment of its offset.
inline constexpr std::int64_t window_length = 128 * 1024;

struct Mapped {
    const std::uint8_t* bytes = nullptr;  // null when the mapping was refused
};
// A shared read-only mapping of window_length bytes of the file from
// `offset` (a multiple of window_length). The window may reach beyond the
// end of the file: a byte there must not be read.
Mapped map_window(Handle handle, std::int64_t offset);
void unmap_window(const std::uint8_t* bytes);

struct MappedByte {
    std::uint8_t byte = 0;
    // The page was gone: another program cut the file short after its size
    // was asked. A blank page now stands in for it, so the window must be
    // dropped and the byte read again by a plain read.
    bool lost = false;
};
// Reads one byte of a mapped window; a bus error on it is caught here.
MappedByte read_mapped(const std::uint8_t* address);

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
