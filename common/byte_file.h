#pragma once

#include <compare>
#include <cstdint>
#include <initializer_list>
#include <source_location>
#include <string_view>

// Byte access to files under small file numbers, with the results of
// unbuffered access: a read sees every earlier write, through any file
// number and by any other program, every size is asked of the platform and
// counts every earlier write, and every byte written is in its file when
// the call returns. Every failure raises its numbered error at the byte
// where it happens; nothing is trapped here.
//
// Regular files on local file systems, whose mappings show every write at
// once, are reached in fewer platform calls than one per byte: reads
// through read-only shared mappings (a read at or beyond the size last
// asked goes to the file), the size from the file's end offset, and the
// bytes of one write_bytes_at call in one write. ZORVANIK_PLAIN_FILES=1 in
// the environment of an open makes that file take one call per byte.

// The number a file is open under: 1 to 255.
struct FileNumber {
    std::int16_t value;
    friend auto operator<=>(FileNumber, FileNumber) = default;
};

// A byte's place in a file, counted from 1: position p is the platform's
// offset p - 1. Valid positions are 1 to 2,147,483,647.
struct FilePosition {
    std::int32_t value;
    friend auto operator<=>(FilePosition, FilePosition) = default;
};

// Opens `name` under `number`, creating an empty file when there is none;
// an existing file keeps its contents. The access is read and write, or
// write only, or read only, whichever the file system grants first. The
// same file may be open under several numbers.
//
// Names: "\" and "/" both separate parts, a leading one starts at the root,
// "C:" is the one drive (see common/file_name.h). The file system here
// tells case apart but names typed on the command line arrive upper-cased,
// so a part that does not exist under its exact name is looked up in its
// directory without regard to case: an exact match always wins, and among
// several names that differ only in case the first in byte order is taken.
// A missing file is created under the name as given.
//
// Errors in order: 52 empty name; a device word ("SCRN:", ...) 54, "PIPE:"
// 68, both after the number checks; 64 a name rule broken; 68 a drive other
// than C; 52 a number outside 1-255; 55 a number already open; then the
// platform's answer: 76 a missing directory, 75 a directory as the name or
// access refused, 67 no room for a new entry, 53 a new file gone before it
// could be opened, and the storage faults (57, 68, 70).
void open_for_bytes(std::string_view name, FileNumber number,
                    std::source_location site = std::source_location::current());

// The byte at `position`; 0 at or beyond the end of the file. 63 for a
// position below 1 (before the number is looked at), 52 for a number that
// is not open, 75 when the access does not allow reading.
std::uint8_t read_byte_at(FileNumber number, FilePosition position,
                          std::source_location site = std::source_location::current());

// Stores `byte` at `position`, growing the file when the position lies
// beyond its end (the gap holds zero bytes). 63 and 52 as for reading, 75
// when the access does not allow writing (70 when the file was opened for
// reading only because its medium is write-protected). When the file system stores
// nothing (no space, quota, largest file size), the file is closed and its
// number freed before 61 "Disk full" is raised; what was written before
// stays in the file.
void write_byte_at(FileNumber number, FilePosition position, std::uint8_t byte,
                   std::source_location site = std::source_location::current());

// A byte and where it goes.
struct PlacedByte {
    FilePosition position;
    std::uint8_t byte;
};
// Stores the bytes in their order with the results of write_byte_at for
// each in turn: the same errors, a full disk at the same byte. Bytes whose
// positions follow one another go to the file in one write where they can.
void write_bytes_at(FileNumber number, std::initializer_list<PlacedByte> bytes,
                    std::source_location site = std::source_location::current());

// The number of bytes in the file now. 52 for a number that is not open;
// 6 "Overflow" for a file of 2 GiB or more, whose size a 32-bit count
// cannot hold.
std::int32_t file_size(FileNumber number,
                       std::source_location site = std::source_location::current());

// Closes each listed number that is open, in turn; a number that is not
// open is skipped. A refusal by the platform is raised once the entry is
// gone.
void close_file(std::initializer_list<FileNumber> numbers,
                std::source_location site = std::source_location::current());
// Closes every open file. Every end of the program does this.
void close_file(std::source_location site = std::source_location::current());

// What tells one file from another: its device and its inode.
struct FileIdentity {
    std::uint64_t device;
    std::uint64_t inode;
    friend bool operator==(FileIdentity, FileIdentity) = default;
};
// Asked of the platform each time. 52 for a number that is not open.
FileIdentity file_identity(FileNumber number,
                           std::source_location site = std::source_location::current());

// Whether two open numbers reach the same file (the same device and
// inode), however they were named: a converter must not write its output
// over the data file it reads. 52 when either number is not open.
bool same_file(FileNumber first, FileNumber second,
               std::source_location site = std::source_location::current());
