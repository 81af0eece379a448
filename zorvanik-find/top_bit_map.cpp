#include "zorvanik-find/top_bit_map.h"

namespace {

// Words of bits beyond the last, so that four words from any bit can be read.
constexpr std::size_t spare_words = 5;

}  // namespace

TopBitMap::TopBitMap(FileBytes bytes) {
    for (std::size_t parity = 0; parity < 2; ++parity) {
        const std::size_t count = bytes.size() > parity ? (bytes.size() - parity + 1) / 2 : 0;
        std::vector<std::uint64_t>& bits = set_[parity];
        bits.assign(count / 64 + 1 + spare_words, 0);
        // Sixty-four words at a time into one word of bits, then the rest.
        const std::uint8_t* data = bytes.data() + parity;
        std::size_t k = 0;
        for (; k + 64 <= count; k += 64) {
            std::uint64_t set = 0;
            for (std::size_t bit = 0; bit < 64; ++bit)
                set |= static_cast<std::uint64_t>(data[2 * (k + bit)] >> 7) << bit;
            bits[k / 64] = set;
        }
        for (; k < count; ++k)
            bits[k / 64] |= static_cast<std::uint64_t>(data[2 * k] >> 7) << (k % 64);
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
