/*
 * Maps a regular file's bytes read-only and passes the mapping from owner to owner, so that one
 * munmap ends it. A null data_ means nothing is mapped, which the destructor and move assignment
 * test before unmapping. Both open and identity_of_path take device and inode from stat data, so
 * their results compare equal for one file.
 */
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

#include "zorvanik-find/mapped_file.h"

MappedFile::~MappedFile() {
    if (data_ != nullptr) munmap(const_cast<std::uint8_t*>(data_), size_);
}

// The source is left null, so its destructor unmaps nothing.
MappedFile::MappedFile(MappedFile&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)),
      size_(std::exchange(other.size_, 0)),
      identity_(other.identity_) {}

MappedFile& MappedFile::operator=(MappedFile&& other) noexcept {
    // A self-move would otherwise unmap the bytes and keep the dangling pointer.
    if (this != &other) {
        if (data_ != nullptr) munmap(const_cast<std::uint8_t*>(data_), size_);
        data_ = std::exchange(other.data_, nullptr);
        size_ = std::exchange(other.size_, 0);
        identity_ = other.identity_;
    }
    return *this;
}

OpenOutcome MappedFile::open(const std::string& path, std::string& reason) {
    const int descriptor = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0) {
        // Saved first, as strerror may change errno before the tests below.
        const int error = errno;
        reason = std::strerror(error);
        if (error == ENOENT || error == ENOTDIR) return OpenOutcome::missing;
        return OpenOutcome::unreadable;
    }
    struct stat status {};
    OpenOutcome outcome = OpenOutcome::opened;
    if (fstat(descriptor, &status) != 0) {
        reason = std::strerror(errno);
        outcome = OpenOutcome::unreadable;
    } else if (S_ISDIR(status.st_mode)) {
        outcome = OpenOutcome::directory;
    } else if (!S_ISREG(status.st_mode)) {
        outcome = OpenOutcome::not_regular;
    } else if (status.st_size == 0) {
        // Sorted out before mapping, since mmap refuses a length of 0.
        outcome = OpenOutcome::empty;
    } else if (static_cast<std::uint64_t>(status.st_size) > largest_data_file_bytes) {
        // A file of exactly 0x7FFFFFFF bytes still passes; one byte more does not.
        outcome = OpenOutcome::too_large;
    }
    if (outcome == OpenOutcome::opened) {
        const std::size_t size = static_cast<std::size_t>(status.st_size);
        void* mapping = mmap(nullptr, size, PROT_READ, MAP_PRIVATE, descriptor, 0);
        if (mapping == MAP_FAILED) {
            reason = std::strerror(errno);
            outcome = OpenOutcome::unreadable;
        } else {
            data_ = static_cast<const std::uint8_t*>(mapping);
            size_ = size;
            identity_ = {static_cast<std::uint64_t>(status.st_dev),
                         static_cast<std::uint64_t>(status.st_ino)};
        }
    }
    // The mapping outlives its descriptor, so this runs on success too.
    close(descriptor);
    return outcome;
}

bool identity_of_path(const std::string& path, FileIdentity& identity) {
    struct stat status {};
    // stat follows symbolic links, so a link yields its target's identity.
    if (stat(path.c_str(), &status) != 0) return false;
    identity = {static_cast<std::uint64_t>(status.st_dev),
                static_cast<std::uint64_t>(status.st_ino)};
    return true;
}
