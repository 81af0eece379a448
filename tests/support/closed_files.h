#pragma once

#include "common/byte_file.h"

// Closes every file of the byte-file service when it goes, so that a test
// leaves the file numbers free for the next.
struct ClosedFilesAtEnd {
    ClosedFilesAtEnd() = default;
    ~ClosedFilesAtEnd() { close_file(); }
    ClosedFilesAtEnd(const ClosedFilesAtEnd&) = delete;
    ClosedFilesAtEnd& operator=(const ClosedFilesAtEnd&) = delete;
};
