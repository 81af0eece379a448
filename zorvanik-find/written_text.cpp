#include "zorvanik-find/written_text.h"

#include <algorithm>

double text_plausibility(FileBytes bytes, const Candidate& picture) {
    if (picture.kind != PictureKind::indexed) return 1;
    const ByteOffset end = std::min(picture.end(), static_cast<ByteOffset>(bytes.size()));
    const ByteOffset step = std::max<ByteOffset>(1, (end - picture.header) / 8192);
    long looked = 0;
    long printable = 0;
    long spaces = 0;
    long letters = 0;
    for (ByteOffset at = picture.header; at < end; at += step) {
        const unsigned char byte = bytes[static_cast<std::size_t>(at)];
        if (byte == 0) continue;
        ++looked;
        printable += (byte >= 32 && byte < 127) || byte == '\t' || byte == '\n' || byte == '\r';
        spaces += byte == ' ';
        letters += (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z');
    }
    if (looked == 0) return 1;
    const auto share = [&](long count) {
        return static_cast<double>(count) / static_cast<double>(looked);
    };
    const bool text = share(printable) >= printable_share && share(spaces) >= space_share &&
                      share(letters) >= letter_share;
    return text ? written_text_weight : 1.0;
}
