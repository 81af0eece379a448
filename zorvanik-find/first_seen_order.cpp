/*
 * Moves an indexed picture's start to the lowest offset within reach where new byte values first
 * appear in the order 0, 1, 2 and so on. If none fits, the start stays as it was.
 */
#include "zorvanik-find/first_seen_order.h"

#include <algorithm>
#include <array>

void snap_to_first_seen_order(FileBytes bytes, Candidate& picture) {
    if (picture.kind != PictureKind::indexed) return;
    const ByteOffset size = static_cast<ByteOffset>(bytes.size());
    auto in_order_from = [&](ByteOffset start) {
        std::array<bool, 256> seen{};
        int next = 0;
        const ByteOffset end =
            std::min(size, start + 4 * static_cast<ByteOffset>(picture.width_px));
        for (ByteOffset at = start; at < end && next < first_seen_values; ++at) {
            const std::uint8_t value = bytes[static_cast<std::size_t>(at)];
            if (seen[value]) continue;
            // Repeats are fine, so 0 0 1 0 2 passes this test, but 0 2 fails because 1 was due.
            if (value != next) return false;
            seen[value] = true;
            ++next;
        }
        return next >= first_seen_values;
    };
    for (ByteOffset start = std::max<ByteOffset>(0, picture.header - first_seen_reach);
         start <= picture.header + first_seen_reach; ++start) {
        // Later starts would end even further past the data.
        if (start + picture.byte_count() > size) break;
        if (in_order_from(start)) {
            picture.header = start;
            return;
        }
    }
}
