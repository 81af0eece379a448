#include "zorvanik-find/direct_reading.h"

#include <algorithm>

#include "zorvanik-find/period_scan.h"

bool direct_reading_of(FileBytes bytes, const Candidate& indexed, Candidate& words) {
    if (indexed.width_px % 2 != 0 || indexed.width_px < 2 * smallest_width_px) return false;
    const ByteOffset size = static_cast<ByteOffset>(bytes.size());
    const ByteOffset end = std::min(indexed.end(), size);
    // A few thousand byte pairs spread over the picture tell the parities.
    const ByteOffset step = std::max<ByteOffset>(1, (end - indexed.header) / 8192) * 2;
    long set[2] = {0, 0};
    long looked = 0;
    for (ByteOffset at = indexed.header; at + 1 < end; at += step, ++looked) {
        set[0] += bytes[static_cast<std::size_t>(at)] >> 7;
        set[1] += bytes[static_cast<std::size_t>(at + 1)] >> 7;
    }
    int high = -1;
    for (int side : {0, 1}) {
        if (set[side] == 0 && set[1 - side] * 10 >= looked) high = side;
    }
    if (high < 0) return false;
    words = {PictureKind::direct, -1, indexed.header + high, indexed.width_px / 2,
             indexed.height_px,   0};
    // Read from its second byte, the last row may lack its last byte.
    if (words.end() > size) --words.height_px;
    return words.height_px >= 4;
}
