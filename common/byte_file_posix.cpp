#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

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

Status describe(Handle handle) {
    struct stat status {};
    if (fstat(handle, &status) != 0) return {.error = errno};
    return {.size = static_cast<std::int64_t>(status.st_size),
            .directory = S_ISDIR(status.st_mode),
            .device = static_cast<std::uint64_t>(status.st_dev),
            .inode = static_cast<std::uint64_t>(status.st_ino)};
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
