/*
 * Tells whether bytes read as palette indices may really be two-byte colour words, from which of
 * each pair of bytes keeps its top bit clear. The parity test carries the decision: one caller
 * builds the direct-colour candidate from its answer, the other only lowers the indexed one's
 * weight.
 */
#include "zorvanik-find/direct_reading.h"

#include <algorithm>

#include "zorvanik-find/period_scan.h"

int high_byte_parity(FileBytes bytes, ByteOffset first, ByteOffset end) {
    end = std::min(end, static_cast<ByteOffset>(bytes.size()));
    // A few thousand byte pairs spread over the stretch tell the parities.
    const ByteOffset step = std::max<ByteOffset>(1, (end - first) / 8192) * 2;
    long set[2] = {0, 0};
    long looked = 0;
    // The step is even, so `at` keeps the parity of `first` throughout.
    for (ByteOffset at = first; at + 1 < end; at += step, ++looked) {
        set[0] += bytes[static_cast<std::size_t>(at)] >> 7;
        set[1] += bytes[static_cast<std::size_t>(at + 1)] >> 7;
    }
    int high = -1;
    for (int side : {0, 1}) {
        // Of 100 pairs, one side must have no top bit set and the other at least 10.
        if (set[side] == 0 && set[1 - side] * 10 >= looked) high = side;
    }
    return high;
}

bool direct_reading_of(FileBytes bytes, const Candidate& indexed, Candidate& words) {
    if (indexed.width_px % 2 != 0 || indexed.width_px < 2 * smallest_width_px) return false;
    const int high = high_byte_parity(bytes, indexed.header, indexed.end());
    if (high < 0) return false;
    // An indexed 320x200 at 960 with its high bytes at parity 1 becomes 160x200 at 961, ending one
    // byte later than before.
    words = {PictureKind::direct, -1, indexed.header + high, indexed.width_px / 2,
             indexed.height_px,   0};
    // Read from its second byte, the last row may lack its last byte.
    if (words.end() > static_cast<ByteOffset>(bytes.size())) --words.height_px;
    return words.height_px >= 4;
}

double words_plausibility(FileBytes bytes, const Candidate& picture) {
    if (picture.kind != PictureKind::indexed) return 1;
    return high_byte_parity(bytes, picture.header, picture.end()) >= 0 ? colour_words_weight : 1.0;
}
