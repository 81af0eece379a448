#pragma once

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <vector>

#include "zorvanik-find/candidate.h"

// Which bytes of a file have bit 7 set, as one bit a word for each parity:
// whether the entries a picture uses of a palette are all colour words (bit
// 15 clear) is then a few words of bits and-ed, wherever the palette lies.

// A set of palette entries, entry i at bit i % 64 of word i / 64.
using EntrySet = std::array<std::uint64_t, 4>;

class TopBitMap {
  public:
    explicit TopBitMap(FileBytes bytes);
    // Whether the words at `offset` + 2 i for every entry i of `entries`
    // have bit 15 clear. Words past the end of the file count as clear; an
    // offset before its start is not.
    bool clear(ByteOffset offset, const EntrySet& entries) const;

    // The first word index k from `from` on and below `limit` whose word at
    // parity + 2 k has bit 15 `set` (or clear when not), or `limit`.
    ByteOffset next(int parity, ByteOffset from, ByteOffset limit, bool set) const;

    // The first word index k from `from` on at which `length` (1 to 64)
    // words in a row below `limit` have bit 15 clear, or `limit`.
    ByteOffset next_clear_run(int parity, ByteOffset from, ByteOffset limit, int length) const;

  private:
    // Bit k of set_[p] (k % 64 of word k / 64) for the byte at p + 2 k.
    std::array<std::vector<std::uint64_t>, 2> set_;
};

// (Inline: the palette scan asks at both ends of every run of clear words.)
inline ByteOffset TopBitMap::next(int parity, ByteOffset from, ByteOffset limit, bool set) const {
    const std::vector<std::uint64_t>& bits = set_[static_cast<std::size_t>(parity & 1)];
    const ByteOffset end = std::min(limit, static_cast<ByteOffset>(bits.size()) * 64);
    for (ByteOffset k = std::max<ByteOffset>(0, from); k < end;) {
        std::uint64_t word = bits[static_cast<std::size_t>(k / 64)];
        if (!set) word = ~word;
        word >>= k % 64;
        if (word != 0) return std::min(limit, k + std::countr_zero(word));
        k = (k / 64 + 1) * 64;
    }
    return limit;
}

// (Inline too: most runs in most data are a few words long, and are passed
// over 64 words at a time here.)
inline ByteOffset TopBitMap::next_clear_run(int parity, ByteOffset from, ByteOffset limit,
                                            int length) const {
    const std::vector<std::uint64_t>& bits = set_[static_cast<std::size_t>(parity & 1)];
    const ByteOffset end = std::min(limit, static_cast<ByteOffset>(bits.size() - 1) * 64);
    for (ByteOffset k = std::max<ByteOffset>(0, from); k + length <= end;) {
        const auto chunk = static_cast<std::size_t>(k / 64);
        // Bit i of `low` (and of `high`, 64 words on) for whether the
        // `covered` words from i are all clear.
        std::uint64_t low = ~bits[chunk];
        std::uint64_t high = ~bits[chunk + 1];
        for (int covered = 1; covered < length;) {
            const int step = std::min(covered, length - covered);
            low &= low >> step | high << (64 - step);
            high &= high >> step;
            covered += step;
        }
        low &= ~std::uint64_t{0} << (k % 64);
        if (low != 0) {
            const ByteOffset found = (k / 64) * 64 + std::countr_zero(low);
            return found + length <= end ? found : limit;
        }
        k = (k / 64 + 1) * 64;
    }
    return limit;
}
