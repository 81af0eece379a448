/*
 * Weighs whether bytes behave like a picture's by two signs: how far their mean lies from the
 * middle of the byte range, and how often a byte equals the next. The first function samples a
 * candidate and gives a weight, while the second reads a whole stretch and gives a ratio to
 * chance. Neither keeps any state, and both cut the end to the file's size before reading.
 */
#include "zorvanik-find/byte_balance.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>

double balance_plausibility(FileBytes bytes, const Candidate& picture) {
    if (picture.kind != PictureKind::indexed) return 1;
    const ByteOffset end = std::min(picture.end(), static_cast<ByteOffset>(bytes.size()));
    // Fewer than two bytes hold no pair to compare, and would leave count at 0 for the division
    // below.
    if (end - 1 <= picture.header) return 1;
    // A stretch of 65536 bytes gives a step of 8.
    const ByteOffset step = std::max<ByteOffset>(1, (end - picture.header) / 8192);
    // (Bytes enough the same as the next tell a picture before the rest
    // are looked at.)
    const ByteOffset samples = (end - 1 - picture.header + step - 1) / step;
    const double enough_same = alike_neighbours_share * static_cast<double>(samples);
    double sum = 0;
    long count = 0;
    long same = 0;
    for (ByteOffset at = picture.header; at + 1 < end;) {
        const ByteOffset block_end = std::min(end - 1, at + 256 * step);
        for (; at < block_end; at += step, ++count) {
            const auto here = static_cast<std::size_t>(at);
            sum += bytes[here];
            same += bytes[here] == bytes[here + 1];
        }
        // `same` never falls, so once it reaches the share of all samples the remaining blocks
        // cannot change the answer.
        if (static_cast<double>(same) >= enough_same) return 1;
    }
    const double off_middle = std::abs(sum / static_cast<double>(count) - 127.5);
    // A mean 2 away from 127.5 gives 2 / 4 = 0.5; one 1 away gives 0.25, raised to 0.3.
    return std::clamp(off_middle / balanced_mean_reach, 0.3, 1.0);
}

double alike_beyond_chance(FileBytes bytes, ByteOffset first, ByteOffset end) {
    end = std::min(end, static_cast<ByteOffset>(bytes.size()));
    if (end - first < 2) return 0;
    std::array<long, 256> uses{};
    long same = 0;
    for (ByteOffset at = first; at + 1 < end; ++at) {
        const std::uint8_t here = bytes[static_cast<std::size_t>(at)];
        ++uses[here];
        same += here == bytes[static_cast<std::size_t>(at + 1)];
    }
    // The loop stops one byte short because it reads the next one, so the last byte is counted
    // here.
    ++uses[bytes[static_cast<std::size_t>(end - 1)]];
    const auto count = static_cast<double>(end - first);
    double chance = 0;
    for (const long use : uses) chance += static_cast<double>(use) * static_cast<double>(use);
    chance /= count * count;
    // (Less twice the spread that chance alone gives the count: in a short
    // stretch of many values a few more than chance are nothing.)
    const double expected = chance * (count - 1);
    // With 401 bytes and a chance of 0.25, 100 equal pairs are expected; 130 seen give (130 - 20)
    // / 100 = 1.1.
    return (static_cast<double>(same) - 2 * std::sqrt(expected)) / expected;
}
