#include "common/byte_file.h"

#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <optional>
#include <string>
#include <utility>

#include "common/byte_file_platform.h"
#include "common/failure.h"
#include "common/file_name.h"
#include "common/program_end.h"

namespace {

namespace platform = byte_file_platform;
using platform::Access;

// What a platform error code means to the steps of this service.
enum class Refusal {
    missing_entry,      // no such entry: the open creates the file if its directory exists
    missing_directory,  // a part of the path is not a directory
    access,             // the access asked for is refused: the open tries less
    no_space,           // nothing more could be stored
    other,
};

struct PlatformErrorRow {
    int code;
    Refusal refusal;
    ErrorNumber number;  // the error where the step has no rule of its own for the refusal
};

// The one table from the platform's error codes to this service's errors.
constexpr PlatformErrorRow platform_errors[] = {
    {ENOENT, Refusal::missing_entry, ErrorNumber::path_not_found},
    {ENOTDIR, Refusal::missing_directory, ErrorNumber::path_not_found},
    {EACCES, Refusal::access, ErrorNumber::path_file_access_error},
    {EPERM, Refusal::access, ErrorNumber::path_file_access_error},
    // A read through a write-only handle, a write through a read-only one.
    {EBADF, Refusal::access, ErrorNumber::path_file_access_error},
    // A read-only file system is a write-protected medium: the open falls
    // back to reading, anything else it refuses is "Permission denied".
    {EROFS, Refusal::access, ErrorNumber::permission_denied},
    // Sharing and lock conflicts with other programs.
    {ETXTBSY, Refusal::access, ErrorNumber::permission_denied},
    {EAGAIN, Refusal::access, ErrorNumber::permission_denied},
    {EBUSY, Refusal::access, ErrorNumber::permission_denied},
    {EISDIR, Refusal::other, ErrorNumber::path_file_access_error},
    {ENOSPC, Refusal::no_space, ErrorNumber::disk_full},
    {EDQUOT, Refusal::no_space, ErrorNumber::disk_full},
    {EFBIG, Refusal::no_space, ErrorNumber::disk_full},
    // No free handles.
    {EMFILE, Refusal::other, ErrorNumber::path_file_access_error},
    {ENFILE, Refusal::other, ErrorNumber::path_file_access_error},
    {ENAMETOOLONG, Refusal::other, ErrorNumber::bad_file_name},
    // A unit that does not exist.
    {ENXIO, Refusal::other, ErrorNumber::device_unavailable},
    {ENODEV, Refusal::other, ErrorNumber::device_unavailable},
    {EIO, Refusal::other, ErrorNumber::device_io_error},
};
constexpr PlatformErrorRow any_other_refusal{0, Refusal::other,
                                             ErrorNumber::path_file_access_error};

const PlatformErrorRow& row_of(int code) {
    for (const PlatformErrorRow& row : platform_errors) {
        if (row.code == code) return row;
    }
    return any_other_refusal;
}

// How an open file is reached. Both routes give the same results: a read
// sees every earlier write, the size counts every earlier write, every byte
// written is in the file when the call returns, and a failure comes at the
// byte where it happens.
enum class Route {
    // One platform call per byte read or written, and per size asked.
    plain,
    // Fewer calls: the size from the end offset, the bytes of one call
    // written together, and reads through mapped windows.
    fewer_calls,
};

// A mapped piece of the file, window_length bytes from `start`.
struct Window {
    std::int64_t start = -1;  // -1: not mapped
    const std::uint8_t* bytes = nullptr;
    std::uint64_t last_use = 0;
};

// Enough windows that the palette (which may straddle two) and the pixels
// never push each other out: the least recently used one is replaced.
constexpr std::size_t window_count = 4;

struct MappedReads {
    bool in_use = false;
    // The size last answered: a read below it may go through a window (the
    // file may have been cut short since, which the mapped read notices);
    // a read at or beyond it goes to the platform, where growth shows.
    std::int64_t known_size = 0;
    std::array<Window, window_count> windows{};
    std::size_t last_window = 0;
    std::uint64_t uses = 0;
};

struct OpenFile {
    platform::Handle handle;
    Access access;
    // The offset just behind the last byte transferred. Every access gives
    // its own position, so nothing reads this; it is kept for the record.
    std::int64_t current_offset;
    Route route = Route::plain;
    // What refused writing when the open fell back to reading only: a
    // write through the read-only handle is refused for that reason (a
    // write-protected medium is "Permission denied", not an access error).
    int write_refusal = 0;
    MappedReads reads{};
};

void drop_window(Window& window) {
    if (window.bytes != nullptr) platform::unmap_window(window.bytes);
    window = Window{};
}

void drop_windows(OpenFile& file) {
    for (Window& window : file.reads.windows) drop_window(window);
}

// The byte at `offset` through a window, mapping one when none holds it;
// nothing when the mapping is refused (the file is then read plainly from
// now on) or the page was lost to a truncation (the window is dropped).
std::optional<std::uint8_t> read_through_window(MappedReads& reads, platform::Handle handle,
                                                std::int64_t offset) {
    const std::int64_t start = offset - offset % platform::window_length;
    Window* window = &reads.windows[reads.last_window];
    if (window->start != start) {
        window = nullptr;
        std::size_t oldest = 0;
        for (std::size_t i = 0; i < window_count; ++i) {
            if (reads.windows[i].start == start) {
                window = &reads.windows[i];
                reads.last_window = i;
                break;
            }
            if (reads.windows[i].last_use < reads.windows[oldest].last_use) oldest = i;
        }
        if (window == nullptr) {
            const platform::Mapped mapped = platform::map_window(handle, start);
            if (mapped.bytes == nullptr) {
                reads.in_use = false;
                return std::nullopt;
            }
            window = &reads.windows[oldest];
            drop_window(*window);
            *window = {start, mapped.bytes, 0};
            reads.last_window = oldest;
        }
    }
    window->last_use = ++reads.uses;
    const platform::MappedByte read = platform::read_mapped(window->bytes + (offset - start));
    if (read.lost) {
        drop_window(*window);
        return std::nullopt;
    }
    return read.byte;
}

// One entry for each open file number.
class OpenFileTable {
  public:
    OpenFile* find(FileNumber number) {
        if (!is_valid(number)) return nullptr;
        std::optional<OpenFile>& entry = entries_[static_cast<std::size_t>(number.value)];
        return entry ? &*entry : nullptr;
    }
    void enter(FileNumber number, OpenFile file) {
        entries_[static_cast<std::size_t>(number.value)] = file;
    }
    std::optional<OpenFile> remove(FileNumber number) {
        if (!is_valid(number)) return std::nullopt;
        return std::exchange(entries_[static_cast<std::size_t>(number.value)], std::nullopt);
    }
    static bool is_valid(FileNumber number) { return number.value >= 1 && number.value <= 255; }

  private:
    std::array<std::optional<OpenFile>, 256> entries_{};
};

OpenFileTable table;

void hand_in_closing_action() {
    static bool handed_in = false;
    if (handed_in) return;
    handed_in = true;
    add_closing_action([] { close_file(); });
}

OpenFile& open_entry(FileNumber number, std::source_location site) {
    OpenFile* file = table.find(number);
    if (file == nullptr) raise_error(ErrorNumber::bad_file_name_or_number, site);
    return *file;
}

// Removes the entry first, so that the number is free whatever the
// platform answers. Returns 0 or the platform's error code.
int close_entry(FileNumber number) {
    std::optional<OpenFile> file = table.remove(number);
    if (!file) return 0;
    drop_windows(*file);
    return platform::close_handle(file->handle);
}

// --- Shaping the checked name for this file system --------------------------

struct PlatformPath {
    std::string path;
    std::string directory;  // where the file's own name is looked up and created
};

std::string joined(const std::string& directory, const std::string& part) {
    if (directory.empty()) return part;
    if (directory.back() == '/') return directory + part;
    return directory + "/" + part;
}

std::string listing_name(const std::string& directory) {
    return directory.empty() ? "." : directory;
}

// Names arrive upper-cased from the command line while this file system
// tells case apart: without this, "GAME.DAT" would never reach game.dat.
std::optional<std::string> find_case_variant(const std::string& directory,
                                             const std::string& part) {
    std::optional<std::string> found;
    for (std::string& name : platform::list_directory(listing_name(directory))) {
        if (equal_ignoring_case(name, part) && (!found || name < *found)) found = std::move(name);
    }
    return found;
}

PlatformPath shape_path(const CheckedName& name) {
    std::string path = name.start == PathStart::root ? "/" : "";
    std::string directory = path;
    for (const std::string& part : name.parts) {
        directory = path;
        path = joined(directory, part);
        if (platform::look_for_entry(path) == platform::Entry::absent) {
            if (std::optional<std::string> variant = find_case_variant(directory, part)) {
                path = joined(directory, *variant);
            }
        }
    }
    if (path.empty()) path = ".";
    if (name.trailing == TrailingSeparator::yes && path.back() != '/') path += '/';
    return {path, listing_name(directory)};
}

// --- Opening ----------------------------------------------------------------

// The plain route stays selectable (ZORVANIK_PLAIN_FILES=1), so that both
// routes can be run side by side.
Route chosen_route(platform::Handle handle, const platform::Status& status) {
    const char* plain = std::getenv("ZORVANIK_PLAIN_FILES");
    if (plain != nullptr && std::strcmp(plain, "1") == 0) return Route::plain;
    // Only the regular files of local file systems: there the end offset
    // is the size, several bytes written at once are those bytes written
    // in turn, and mappings show every write. A device's, a pipe's or a
    // kernel file's are not, and a network file system's mapping may not.
    if (!status.regular) return Route::plain;
    return platform::coherence_of(handle) == platform::Coherence::mapped_pages_show_every_write
               ? Route::fewer_calls
               : Route::plain;
}

// Takes the answer to the read-and-write open and, while access is
// refused, asks for writing only and then for reading only.
OpenFile open_with_fallback(const std::string& path, platform::Opened opened,
                            std::source_location site) {
    Access access = Access::read_write;
    int write_refusal = 0;
    for (Access lesser : {Access::write_only, Access::read_only}) {
        if (opened.error == 0 || row_of(opened.error).refusal != Refusal::access) break;
        access = lesser;
        write_refusal = opened.error;
        opened = platform::open_existing(path, lesser);
    }
    if (opened.error != 0) raise_error(row_of(opened.error).number, site);
    if (access != Access::read_only) write_refusal = 0;

    const platform::Status status = platform::describe(opened.handle);
    if (status.error != 0 || status.directory) {
        platform::close_handle(opened.handle);
        raise_error(
            status.error != 0 ? row_of(status.error).number : ErrorNumber::path_file_access_error,
            site);
    }
    OpenFile file{opened.handle, access, 0};
    file.route = chosen_route(opened.handle, status);
    file.write_refusal = write_refusal;
    file.reads.in_use = file.route == Route::fewer_calls && access != Access::write_only;
    return file;
}

OpenFile open_platform_file(const PlatformPath& where, std::source_location site) {
    platform::Opened opened = platform::open_existing(where.path, Access::read_write);
    const Refusal refusal = opened.error == 0 ? Refusal::other : row_of(opened.error).refusal;
    if (refusal == Refusal::missing_directory) raise_error(ErrorNumber::path_not_found, site);
    if (refusal == Refusal::missing_entry) {
        if (!platform::is_directory(where.directory))
            raise_error(ErrorNumber::path_not_found, site);
        if (const int created = platform::create_empty(where.path); created != 0) {
            const PlatformErrorRow& row = row_of(created);
            raise_error(row.refusal == Refusal::no_space ? ErrorNumber::too_many_files : row.number,
                        site);
        }
        opened = platform::open_existing(where.path, Access::read_write);
        if (opened.error != 0 && row_of(opened.error).refusal == Refusal::missing_entry) {
            raise_error(ErrorNumber::file_not_found, site);
        }
    }
    return open_with_fallback(where.path, opened, site);
}

}  // namespace

void open_for_bytes(std::string_view name, FileNumber number, std::source_location site) {
    hand_in_closing_action();
    const CheckedName checked = check_file_name(name);
    if (checked.refusal) raise_error(*checked.refusal, site);
    if (!OpenFileTable::is_valid(number)) raise_error(ErrorNumber::bad_file_name_or_number, site);
    if (table.find(number) != nullptr) raise_error(ErrorNumber::file_already_open, site);
    if (checked.device_refusal) raise_error(*checked.device_refusal, site);
    table.enter(number, open_platform_file(shape_path(checked), site));
}

std::uint8_t read_byte_at(FileNumber number, FilePosition position, std::source_location site) {
    if (position.value <= 0) raise_error(ErrorNumber::bad_record_number, site);
    OpenFile& file = open_entry(number, site);
    const std::int64_t offset = std::int64_t{position.value} - 1;
    if (file.reads.in_use && offset < file.reads.known_size) {
        if (const std::optional<std::uint8_t> byte =
                read_through_window(file.reads, file.handle, offset)) {
            file.current_offset = offset + 1;
            return *byte;
        }
    }
    const platform::Transfer read = platform::read_one(file.handle, offset);
    if (read.error != 0) raise_error(row_of(read.error).number, site);
    file.current_offset = offset + read.count;
    return read.count == 1 ? read.byte : std::uint8_t{0};
}

void write_byte_at(FileNumber number, FilePosition position, std::uint8_t byte,
                   std::source_location site) {
    if (position.value <= 0) raise_error(ErrorNumber::bad_record_number, site);
    OpenFile& file = open_entry(number, site);
    const std::int64_t offset = std::int64_t{position.value} - 1;
    const platform::Transfer written = platform::write_one(file.handle, offset, byte);
    file.current_offset = offset + written.count;
    if (written.error == 0 && written.count == 1) return;
    if (written.error == 0 || row_of(written.error).refusal == Refusal::no_space) {
        // The full disk is what the user must hear of; a refusal to close
        // after it would only hide it.
        close_entry(number);
        raise_error(ErrorNumber::disk_full, site);
    }
    if (written.error == EBADF && file.write_refusal != 0)
        raise_error(row_of(file.write_refusal).number, site);
    raise_error(row_of(written.error).number, site);
}

void write_bytes_at(FileNumber number, std::initializer_list<PlacedByte> bytes,
                    std::source_location site) {
    const PlacedByte* next = bytes.begin();
    OpenFile* file = table.find(number);
    constexpr std::size_t most_together = 16;
    if (file != nullptr && file->route == Route::fewer_calls && bytes.size() >= 2 &&
        bytes.size() <= most_together && next->position.value >= 1) {
        std::array<std::uint8_t, most_together> together{};
        bool contiguous = true;
        for (std::size_t i = 0; i < bytes.size(); ++i) {
            contiguous =
                contiguous && std::int64_t{next[i].position.value} ==
                                  std::int64_t{next->position.value} + static_cast<std::int64_t>(i);
            together[i] = next[i].byte;
        }
        if (contiguous) {
            const std::int64_t offset = std::int64_t{next->position.value} - 1;
            const platform::Written written = platform::write_some(
                file->handle, offset, together.data(), static_cast<int>(bytes.size()));
            file->current_offset = offset + written.count;
            next += written.count;
        }
    }
    // What one write did not store is written byte by byte, so that a full
    // disk or a refusal comes at the byte where it comes unbuffered.
    for (; next != bytes.end(); ++next) write_byte_at(number, next->position, next->byte, site);
}

// Asked of the platform every time. A size kept until an inotify event
// reports a change would not be exact: native asynchronous writes
// (io_submit) by another program change the size and raise no event.
std::int32_t file_size(FileNumber number, std::source_location site) {
    OpenFile& file = open_entry(number, site);
    std::int64_t size = 0;
    if (file.route == Route::fewer_calls) {
        const platform::Length length = platform::end_offset(file.handle);
        if (length.error != 0) raise_error(row_of(length.error).number, site);
        size = length.size;
    } else {
        const platform::Status status = platform::describe(file.handle);
        if (status.error != 0) raise_error(row_of(status.error).number, site);
        size = status.size;
    }
    file.reads.known_size = size;
    if (size > std::numeric_limits<std::int32_t>::max()) raise_error(ErrorNumber::overflow, site);
    return static_cast<std::int32_t>(size);
}

void close_file(std::initializer_list<FileNumber> numbers, std::source_location site) {
    // Every listed file is closed before a refusal is raised, so that none
    // is left open behind it.
    int first_refusal = 0;
    for (FileNumber number : numbers) {
        const int refusal = close_entry(number);
        if (first_refusal == 0) first_refusal = refusal;
    }
    if (first_refusal != 0) raise_error(row_of(first_refusal).number, site);
}

void close_file(std::source_location site) {
    int first_refusal = 0;
    for (std::int16_t value = 1; value <= 255; ++value) {
        const int refusal = close_entry(FileNumber{value});
        if (first_refusal == 0) first_refusal = refusal;
    }
    if (first_refusal != 0) raise_error(row_of(first_refusal).number, site);
}

FileIdentity file_identity(FileNumber number, std::source_location site) {
    const OpenFile& file = open_entry(number, site);
    const platform::Status status = platform::describe(file.handle);
    if (status.error != 0) raise_error(row_of(status.error).number, site);
    return {status.device, status.inode};
}

bool same_file(FileNumber first, FileNumber second, std::source_location site) {
    return file_identity(first, site) == file_identity(second, site);
}
