#pragma once

#include <cstdint>
#include <span>
#include <string>

// A data file mapped read-only into memory: the finder reads its bytes where
// they lie and never writes them. The mapping is undone when the value goes.
enum class OpenOutcome { opened, missing, unreadable, directory, not_regular, empty, too_large };

// The file's identity on its device, to tell whether an output path names
// the data file itself whatever the spelling.
struct FileIdentity {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    friend bool operator==(const FileIdentity&, const FileIdentity&) = default;
};

class MappedFile {
  public:
    MappedFile() = default;
    ~MappedFile();
    MappedFile(const MappedFile&) = delete;
    MappedFile& operator=(const MappedFile&) = delete;
    MappedFile(MappedFile&& other) noexcept;
    MappedFile& operator=(MappedFile&& other) noexcept;

    // Maps `path`. On anything but `opened` the value stays empty and
    // `reason` holds the system's words for why (for missing and
    // unreadable files).
    OpenOutcome open(const std::string& path, std::string& reason);

    std::span<const std::uint8_t> bytes() const { return {data_, size_}; }
    FileIdentity identity() const { return identity_; }

  private:
    const std::uint8_t* data_ = nullptr;
    std::size_t size_ = 0;
    FileIdentity identity_;
};

// The identity of an existing file at `path`; false when there is none.
bool identity_of_path(const std::string& path, FileIdentity& identity);

// The largest file the finder takes: every offset that it prints must fit
// the tools' 32-bit signed file positions.
inline constexpr std::uint64_t largest_data_file_bytes = 0x7FFFFFFFull;
