#include "zorvanik-find/top_bit_map.h"

#include <bit>
#include <cstring>

namespace {

// Words of bits beyond the last, so that four words from any bit can be read.
constexpr std::size_t spare_words = 5;

// The top bits of the 128 bytes from `data`, of the bytes 2 i into bit i of
// even and of the bytes 2 i + 1 into bit i of odd. Eight bytes are read as
// one number, least significant first: their top bits, one a byte, of each
// parity four bits 16 apart, are brought into four bits in a row by one
// multiply (the products of the other bits fall below or above them, and
// no two on one bit, so none carries).
void gather_top_bits(const std::uint8_t* data, std::uint64_t& even, std::uint64_t& odd) {
    constexpr std::uint64_t every_other = 0x0001000100010001;
    constexpr std::uint64_t gather = std::uint64_t{1} << 48 | std::uint64_t{1} << 33 |
                                     std::uint64_t{1} << 18 | std::uint64_t{1} << 3;
    even = 0;
    odd = 0;
    for (unsigned group = 0; group < 16; ++group) {
        std::uint64_t eight;
        std::memcpy(&eight, data + 8 * group, 8);
        const std::uint64_t tops = eight >> 7 & 0x0101010101010101;
        even |= ((tops & every_other) * gather >> 48) << (4 * group);
        odd |= ((tops >> 8 & every_other) * gather >> 48) << (4 * group);
    }
}

}  // namespace

TopBitMap::TopBitMap(FileBytes bytes) {
    std::array<std::size_t, 2> counts{};
    for (std::size_t parity = 0; parity < 2; ++parity) {
        counts[parity] = bytes.size() > parity ? (bytes.size() - parity + 1) / 2 : 0;
        set_[parity].assign(counts[parity] / 64 + 1 + spare_words, 0);
    }
    // Sixty-four words of each parity at a time into one word of bits each
    // (where eight bytes read as one number put the first lowest), then the
    // rest one by one.
    std::size_t k = 0;
    if constexpr (std::endian::native == std::endian::little) {
        for (; 2 * (k + 64) <= bytes.size(); k += 64)
            gather_top_bits(bytes.data() + 2 * k, set_[0][k / 64], set_[1][k / 64]);
    }
    for (std::size_t parity = 0; parity < 2; ++parity) {
        const std::uint8_t* data = bytes.data() + parity;
        std::vector<std::uint64_t>& bits = set_[parity];
        for (std::size_t word = k; word < counts[parity]; ++word)
            bits[word / 64] |= static_cast<std::uint64_t>(data[2 * word] >> 7) << (word % 64);
    }
}

bool TopBitMap::clear(ByteOffset offset, const EntrySet& entries) const {
    if (offset < 0) return false;
    const std::vector<std::uint64_t>& bits = set_[static_cast<std::size_t>(offset & 1)];
    const auto first = static_cast<std::size_t>(offset >> 1);
    const std::size_t word = first / 64;
    const std::size_t shift = first % 64;
    // Beyond the spare words past the end every bit is clear.
    if (word + entries.size() >= bits.size()) return true;
    for (std::size_t chunk = 0; chunk < entries.size(); ++chunk) {
        std::uint64_t set = bits[word + chunk] >> shift;
        if (shift != 0) set |= bits[word + chunk + 1] << (64 - shift);
        if ((set & entries[chunk]) != 0) return false;
    }
    return true;
}
