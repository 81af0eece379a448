#pragma once

#include <vector>

#include "zorvanik-find/candidate.h"

// The chunks that a file's own directory lists. Game files mostly begin (or
// end) with a table of their parts: one entry each, the same length, with
// the part's offset in the file and often its size, in either byte order.
// Where such a table lists a part near a picture found, the picture starts
// there: the data alone cannot always tell a picture's first row from the
// padding or smooth data before it.

struct ListedChunk {
    ByteOffset first = 0;
    // One past its last byte: its offset plus its size when the table gives
    // sizes, else the next part's offset (or the file's end for the last).
    ByteOffset end = 0;
    bool sized = false;      // `end` is the table's own size, not the next part
    bool set_apart = false;  // told by the bytes around it, not by a table
};

// The parts listed in the tables found in the first and last 64 KiB of the
// file, in file order; none when no table is there. A table is 4 or more
// entries of one length from 4 to 64 bytes whose offsets rise, lie in the
// file and point outside the table.
std::vector<ListedChunk> find_listed_chunks(FileBytes bytes);

// Whether the bytes [first, end) run across listed parts: no part holds
// half of them, and inside them one part ends where another starts. A
// picture is a part of its own (or lies mostly in one); bytes that run on
// from one part into the next are other data read as one stretch.
bool runs_across_listed_parts(const std::vector<ListedChunk>& chunks, ByteOffset first,
                              ByteOffset end);
