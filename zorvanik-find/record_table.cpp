/*
 * Lowers the weight of indexed candidates that look like tables. record_plausibility tries each
 * record size that fits, keeps the widest spread place_spread measures and turns it into a weight.
 */
#include "zorvanik-find/record_table.h"

#include <algorithm>
#include <array>

namespace {

constexpr int largest_record = 8;

// Of the places in a record of `size` bytes, how much more often the byte
// in one place is the same as the byte a record on than in another.
double place_spread(FileBytes bytes, ByteOffset first, ByteOffset end, int size) {
    std::array<long, largest_record> same{};
    long records = 0;
    const ByteOffset record = size;
    // The step is a whole number of records, so each place stays aligned: 8192 bytes of 4-byte
    // records are 2048 records, and every fourth is looked at.
    const ByteOffset step = std::max<ByteOffset>(1, (end - first) / record / 512) * record;
    for (ByteOffset at = first; at + 2 * record <= end; at += step, ++records) {
        for (int place = 0; place < size; ++place) {
            const auto here = static_cast<std::size_t>(at + place);
            same[static_cast<std::size_t>(place)] += bytes[here] == bytes[here + record];
        }
    }
    if (records == 0) return 0;
    // Counters past `size` stay 0 and would pass for the least, so they are left out.
    const auto [least, most] = std::minmax_element(same.begin(), same.begin() + size);
    return static_cast<double>(*most - *least) / static_cast<double>(records);
}

}  // namespace

double record_plausibility(FileBytes bytes, const Candidate& picture) {
    if (picture.kind != PictureKind::indexed) return 1;
    const ByteOffset end = std::min(picture.end(), static_cast<ByteOffset>(bytes.size()));
    // A width of 9 allows sizes up to 4; widths below 5 allow none and keep the weight 1.
    const int largest = std::min(largest_record, (picture.width_px - 1) / 2);
    double spread = 0;
    for (int size = 2; size <= largest; ++size) {
        if (end - picture.header <= 4 * size) break;
        spread = std::max(spread, place_spread(bytes, picture.header, end, size));
    }
    // A spread of 0.65 lies halfway from 0.5 to 0.8 and gives 1 - 0.5 * 0.7 = 0.65; the clamp
    // holds spreads outside that range to 1 or 0.3.
    const double over = (spread - record_spread_free) / (record_spread_full - record_spread_free);
    return std::clamp(1.0 - over * (1.0 - record_table_weight), record_table_weight, 1.0);
}
