#include "zorvanik-find/top_bit_map.h"

#include <gtest/gtest.h>

#include <random>

namespace {

// The map tells what reading the entries' high bytes one by one tells: at
// both parities, at offsets whose words straddle 64-bit words of the map,
// up to and past the end of the file, for sets of few entries and of all.
TEST(TopBitMap, ClearAsTheBytesTell) {
    std::mt19937 random(3);
    std::vector<std::uint8_t> bytes(3001);
    for (std::uint8_t& byte : bytes) {
        byte = static_cast<std::uint8_t>(random() & 0x7F);
        if (random() % 300 == 0) byte |= 0x80;
    }
    const TopBitMap map(bytes);
    const auto size = static_cast<ByteOffset>(bytes.size());
    for (int round = 0; round < 4000; ++round) {
        EntrySet entries{};
        const int count = round % 3 == 0 ? 256 : static_cast<int>(random() % 20);
        for (int k = 0; k < count; ++k) {
            const unsigned entry = round % 3 == 0 ? static_cast<unsigned>(k) : random() % 256;
            entries[entry / 64] |= std::uint64_t{1} << (entry % 64);
        }
        const auto offset = static_cast<ByteOffset>(random() % (bytes.size() + 700));
        bool expected = true;
        for (unsigned entry = 0; entry < 256; ++entry) {
            const ByteOffset at = offset + 2 * static_cast<ByteOffset>(entry);
            if ((entries[entry / 64] >> (entry % 64) & 1) != 0 && at < size &&
                bytes[static_cast<std::size_t>(at)] >= 0x80)
                expected = false;
        }
        ASSERT_EQ(map.clear(offset, entries), expected) << offset << " " << count;
    }
    EXPECT_FALSE(map.clear(-2, EntrySet{1, 0, 0, 0}));
}

// The next word with bit 15 set, or clear, at either parity: within a
// 64-bit word of the map, across words, from offsets before and past the
// last word, and none below the limit.
TEST(TopBitMap, NextAsTheBytesTell) {
    std::mt19937 random(5);
    std::vector<std::uint8_t> bytes(1001);
    for (std::uint8_t& byte : bytes) {
        // Long stretches of either kind, as files have them.
        const bool flagged = random() % 9 == 0 || (random() % 300 < 5);
        byte = static_cast<std::uint8_t>((random() & 0x7F) | (flagged ? 0x80 : 0));
    }
    std::fill(bytes.begin() + 300, bytes.begin() + 700, 0x11);
    const TopBitMap map(bytes);
    for (int parity = 0; parity < 2; ++parity) {
        const auto words = static_cast<ByteOffset>((bytes.size() - parity) / 2);
        for (const ByteOffset limit : {words, words - 7, ByteOffset{200}}) {
            for (ByteOffset from = 0; from <= words + 2; ++from) {
                for (const bool set : {true, false}) {
                    ByteOffset expected = limit;
                    for (ByteOffset k = from; k < limit; ++k) {
                        if ((bytes[static_cast<std::size_t>(parity + 2 * k)] >= 0x80) == set) {
                            expected = k;
                            break;
                        }
                    }
                    ASSERT_EQ(map.next(parity, from, limit, set), expected)
                        << parity << " " << from << " " << limit << " " << set;
                }
            }
        }
    }
}

}  // namespace
