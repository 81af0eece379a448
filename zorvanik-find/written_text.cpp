#include "zorvanik-find/written_text.h"

#include <algorithm>

bool reads_as_text(FileBytes bytes, ByteOffset first, ByteOffset end, ByteOffset step) {
    end = std::min(end, static_cast<ByteOffset>(bytes.size()));
    long looked = 0;
    long printable = 0;
    long spaces = 0;
    long letters = 0;
    for (ByteOffset at = std::max<ByteOffset>(0, first); at < end; at += step) {
        const unsigned char byte = bytes[static_cast<std::size_t>(at)];
        if (byte == 0) continue;
        ++looked;
        printable += (byte >= 32 && byte < 127) || byte == '\t' || byte == '\n' || byte == '\r';
        spaces += byte == ' ';
        letters += (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z');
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
