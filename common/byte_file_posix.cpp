#include <dirent.h>
#include <fcntl.h>
#include <linux/magic.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdint>

#include "common/byte_file_platform.h"

namespace byte_file_platform {

namespace {

int open_flags(Access access) {
    switch (access) {
        case Access::read_write:
            return O_RDWR;
        case Access::write_only:
            return O_WRONLY;
        case Access::read_only:
            return O_RDONLY;
    }
    return O_RDONLY;
}

}  // namespace

Opened open_existing(const std::string& path, Access access) {
    for (;;) {
        const int fd = open(path.c_str(), open_flags(access) | O_CLOEXEC | O_NOCTTY);
        if (fd >= 0) return {fd, 0};
        if (errno != EINTR) return {-1, errno};
    }
}

int create_empty(const std::string& path) {
    for (;;) {
        // O_EXCL: never open an existing file here, nor follow a link to
        // create its target somewhere else.
        const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0666);
        if (fd >= 0) {
            close(fd);
            return 0;
        }
        if (errno == EEXIST) return 0;
        if (errno != EINTR) return errno;
    }
}

Transfer read_one(Handle handle, std::int64_t offset) {
    for (;;) {
        std::uint8_t byte = 0;
        const ssize_t count = pread(handle, &byte, 1, static_cast<off_t>(offset));
        if (count >= 0) return {static_cast<int>(count), byte, 0};
        if (errno != EINTR) return {0, 0, errno};
    }
}

Transfer write_one(Handle handle, std::int64_t offset, std::uint8_t byte) {
    for (;;) {
        const ssize_t count = pwrite(handle, &byte, 1, static_cast<off_t>(offset));
        if (count >= 0) return {static_cast<int>(count), byte, 0};
        if (errno != EINTR) return {0, byte, errno};
    }
}

Written write_some(Handle handle, std::int64_t offset, const std::uint8_t* bytes, int count) {
    for (;;) {
        const ssize_t stored =
            pwrite(handle, bytes, static_cast<std::size_t>(count), static_cast<off_t>(offset));
        if (stored >= 0) return {static_cast<int>(stored), 0};
        if (errno != EINTR) return {0, errno};
    }
}

Length end_offset(Handle handle) {
    const off_t end = lseek(handle, 0, SEEK_END);
    if (end < 0) return {0, errno};
    return {static_cast<std::int64_t>(end), 0};
}

Status describe(Handle handle) {
    struct stat status {};
    if (fstat(handle, &status) != 0) return {.error = errno};
    return {.size = static_cast<std::int64_t>(status.st_size),
            .directory = S_ISDIR(status.st_mode),
            .regular = S_ISREG(status.st_mode),
            .device = static_cast<std::uint64_t>(status.st_dev),
            .inode = static_cast<std::uint64_t>(status.st_ino)};
}

// --- Mapped reads -------------------------------------------------------------

namespace {

std::int64_t statfs_type(Handle handle) {
    struct statfs status {};
    if (fstatfs(handle, &status) != 0) return 0;
    return static_cast<std::int64_t>(status.f_type);
}

FileSystemTypeQuery file_system_type = statfs_type;

// Local file systems whose mappings share the page cache that every read
// and write goes through. Network and user-space file systems may serve a
// mapping from pages that another client's writes do not reach, and
// stacked ones from pages of a lower file: those are read plainly.
constexpr std::int64_t coherent_file_systems[] = {
    EXT4_SUPER_MAGIC,  // also ext2 and ext3
    XFS_SUPER_MAGIC,  BTRFS_SUPER_MAGIC, TMPFS_MAGIC, F2FS_SUPER_MAGIC,
};

// The byte a mapped read is taking, for the bus error handler to tell its
// own faults from others. One thread reads, so one address will do.
const std::uint8_t* volatile reading_at = nullptr;
volatile sig_atomic_t page_lost = 0;
struct sigaction bus_error_before {};

long page_size() {
    static const long size = sysconf(_SC_PAGESIZE);
    return size;
}

void on_bus_error(int signal_number, siginfo_t* info, void* context) {
    const std::uint8_t* const at = reading_at;
    const auto page_of = [](const void* address) {
        return reinterpret_cast<std::uintptr_t>(address) &
               ~static_cast<std::uintptr_t>(page_size() - 1);
    };
    if (at != nullptr && page_of(info->si_addr) == page_of(at)) {
        // The file lost the page under the mapping. A blank page over it
        // lets the read finish; the reader sees the flag and reads again.
        void* page = reinterpret_cast<void*>(page_of(at));
        if (mmap(page, static_cast<std::size_t>(page_size()), PROT_READ,
                 MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED, -1, 0) != MAP_FAILED) {
            page_lost = 1;
            return;
        }
    }
    // Not ours: what was there before takes it.
    if ((bus_error_before.sa_flags & SA_SIGINFO) != 0) {
        bus_error_before.sa_sigaction(signal_number, info, context);
        return;
    }
    const bool sent = info->si_code <= 0;  // by kill or raise, not by a fault
    if (bus_error_before.sa_handler == SIG_IGN && sent) return;
    if (bus_error_before.sa_handler != SIG_DFL && bus_error_before.sa_handler != SIG_IGN) {
        bus_error_before.sa_handler(signal_number);
        return;
    }
    // The default ends the program: at once for a signal that was sent
    // (it is delivered when this handler returns), else when the faulting
    // access runs again. A fault cannot be ignored.
    struct sigaction fallback {};
    fallback.sa_handler = SIG_DFL;
    sigemptyset(&fallback.sa_mask);
    sigaction(SIGBUS, &fallback, nullptr);
    if (sent) raise(signal_number);
}

bool catch_bus_errors() {
    static const bool caught = [] {
        struct sigaction action {};
        action.sa_sigaction = on_bus_error;
        action.sa_flags = SA_SIGINFO;
        sigemptyset(&action.sa_mask);
        return sigaction(SIGBUS, &action, &bus_error_before) == 0;
    }();
    return caught;
}

}  // namespace

Coherence coherence_of(Handle handle) {
    const std::int64_t type = file_system_type(handle);
    for (std::int64_t coherent : coherent_file_systems) {
        if (type == coherent) return Coherence::mapped_pages_show_every_write;
    }
    return Coherence::one_call_per_access;
}

FileSystemTypeQuery set_file_system_type_query(FileSystemTypeQuery query) {
    FileSystemTypeQuery before = file_system_type;
    file_system_type = query != nullptr ? query : statfs_type;
    return before;
}

Mapped map_window(Handle handle, std::int64_t offset) {
    if (!catch_bus_errors() || window_length % page_size() != 0) return {};
    void* bytes = mmap(nullptr, static_cast<std::size_t>(window_length), PROT_READ, MAP_SHARED,
                       handle, static_cast<off_t>(offset));
    if (bytes == MAP_FAILED) return {};
    return {static_cast<const std::uint8_t*>(bytes)};
}

void unmap_window(const std::uint8_t* bytes) {
    munmap(const_cast<std::uint8_t*>(bytes), static_cast<std::size_t>(window_length));
}

MappedByte read_mapped(const std::uint8_t* address) {
    reading_at = address;
    std::atomic_signal_fence(std::memory_order_seq_cst);
    const std::uint8_t byte = *static_cast<const volatile std::uint8_t*>(address);
    std::atomic_signal_fence(std::memory_order_seq_cst);
    reading_at = nullptr;
    if (page_lost == 0) return {byte, false};
    page_lost = 0;
    return {0, true};
}

int close_handle(Handle handle) {
    // On Linux the descriptor is released even when close is interrupted,
    // so an interrupted close is a finished one.
    if (close(handle) == 0 || errno == EINTR) return 0;
    return errno;
}

Entry look_for_entry(const std::string& path) {
    struct stat status {};
    if (lstat(path.c_str(), &status) == 0) return Entry::present;
    return errno == ENOENT ? Entry::absent : Entry::unknown;
}

bool is_directory(const std::string& path) {
    struct stat status {};
    return stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

std::vector<std::string> list_directory(const std::string& path) {
    std::vector<std::string> names;
    DIR* directory = opendir(path.c_str());
    if (directory == nullptr) return names;
    while (const dirent* entry = readdir(directory)) {
        const std::string name = entry->d_name;
        if (name != "." && name != "..") names.push_back(name);
    }
    closedir(directory);
    return names;
}

}  // namespace byte_file_platform
