#include "zorvanik-find/written_text.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>

namespace {

// What each byte value is to text: printable (bit 0), a space (bit 1), a
// letter (bit 2); 0 for the bytes that are not counted at all (0s) too.
constexpr std::array<std::uint8_t, 256> text_classes = [] {
    std::array<std::uint8_t, 256> classes{};
    for (int byte = 1; byte < 256; ++byte) {
        const bool printable =
            (byte >= 32 && byte < 127) || byte == '\t' || byte == '\n' || byte == '\r';
        const bool letter = (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z');
        classes[static_cast<std::size_t>(byte)] = static_cast<std::uint8_t>(
            (printable ? 1 : 0) | (byte == ' ' ? 2 : 0) | (letter ? 4 : 0));
    }
    return classes;
}();

}  // namespace

bool reads_as_text(FileBytes bytes, ByteOffset first, ByteOffset end, ByteOffset step) {
    end = std::min(end, static_cast<ByteOffset>(bytes.size()));
    first = std::max<ByteOffset>(0, first);
    if (first >= end) return false;
    // Bytes other than 0 that are not printable, beyond a tenth of all
    // those asked, tell that it is no text before the rest are asked.
    const ByteOffset asked = (end - first + step - 1) / step;
    const auto most_unprintable =
        static_cast<long>(std::ceil((1.0 - printable_share) * static_cast<double>(asked)));
    long looked = 0;
    long printable = 0;
    long spaces = 0;
    long letters = 0;
    for (ByteOffset at = first; at < end;) {
        const ByteOffset block_end = std::min(end, at + 32 * step);
        for (; at < block_end; at += step) {
            const unsigned char byte = bytes[static_cast<std::size_t>(at)];
            const unsigned kind = text_classes[byte];
            looked += byte != 0;
            printable += kind & 1;
            spaces += kind >> 1 & 1;
            letters += kind >> 2;
        }
        if (looked - printable > most_unprintable) return false;
    }
    if (looked == 0) return false;
    const auto share = [&](long count) {
        return static_cast<double>(count) / static_cast<double>(looked);
    };
    return share(printable) >= printable_share && share(spaces) >= space_share &&
           share(letters) >= letter_share;
}

double text_plausibility(FileBytes bytes, const Candidate& picture) {
    if (picture.kind != PictureKind::indexed) return 1;
    const ByteOffset end = std::min(picture.end(), static_cast<ByteOffset>(bytes.size()));
    const ByteOffset step = std::max<ByteOffset>(1, (end - picture.header) / 8192);
    return reads_as_text(bytes, picture.header, end, step) ? written_text_weight : 1.0;
}
