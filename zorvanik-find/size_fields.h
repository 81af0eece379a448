#pragma once

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "zorvanik-find/candidate.h"

// Game files often put a picture's width and height, two 16-bit numbers in
// either byte order, just before its first pixel. When they are there near
// the header found, they tell the header and height exactly. (The height
// found may be far more than theirs: rows that go on into other data of
// the same width after the picture. Hardly less.)

inline constexpr ByteOffset size_fields_reach = 16;
inline constexpr int size_fields_lowest = 4;
inline constexpr int size_fields_taller = 16;
inline constexpr int size_fields_slant = 4;

// Of the headers up to `size_fields_reach` bytes either side of the
// picture's, nearest first, the first just after a width within
// `size_fields_slant` of the picture's (a picture that lines up a pixel or
// two off its width, on a slant) and a height from `size_fields_lowest` to
// `size_fields_taller` more than its own, with the picture then ending in
// the file: the header, width and height are moved there. Fields whose numbers read the same a byte
// on in the other byte order leave the first byte between the two readings
// to the picture when it is the same as the pixel below it and the later
// reading's last byte is not the same as the one above it; to the fields
// when the other way round.
void snap_to_size_fields(FileBytes bytes, Candidate& picture);

// Fields further off tell the header too when the picture they give ends
// exactly where its rows were found to end (`end`, found on its own from
// the header): rows found to go on before the picture (other data of its
// width, a flat top) then leave the fields inside them. Of the headers from
// a row before the picture's up to that end, nearest first, the first just
// after its width and a height of at least `size_fields_lowest` that make
// the picture end there: the header and height are moved there. True when
// they were.
bool snap_to_fields_ending_at(FileBytes bytes, Candidate& picture, ByteOffset end);

// The width and height that fields just before `header` give, in either
// byte order, when they make a picture of `pixel_bytes` bytes a pixel that
// ends exactly at `end`: a width from `smallest_width` to `largest_width`
// and a height of at least `size_fields_lowest`. {0, 0} when none do.
// (Four bytes that read so by chance are rare: about one place in two
// million has a width in range and the one height that ends there.)
struct FieldSize {
    int width_px = 0;
    int height_px = 0;
};
FieldSize fields_filling(FileBytes bytes, ByteOffset header, ByteOffset end, int pixel_bytes,
                         int smallest_width, int largest_width);

// The 16-bit number at `at`, in either byte order.
int size_field_at(FileBytes bytes, ByteOffset at, bool little);

// Fields inside the rows found tell the header too, of rows found to go on
// before and after the picture: of the headers from a row before the
// picture's up to `end`, nearest first, the first just after its width and
// a height of at least half the rows found that make the picture end no
// more than a row past `end`, where at most one of the fields' four bytes
// is `alike` the byte a row below it (fields break the rows; the pixels of
// a table of small numbers read as a picture seldom do): the header and
// height are moved there. True when they were.
template <typename Alike>
bool snap_to_fields_inside(FileBytes bytes, Candidate& picture, ByteOffset end,
                           const Alike& alike) {
    const ByteOffset row = static_cast<ByteOffset>(picture.width_px) * picture.bytes_per_pixel();
    const ByteOffset size = static_cast<ByteOffset>(bytes.size());
    end = std::min(end, size);
    if (row <= 0 || end - picture.header < 2 * row) return false;
    const ByteOffset rows_found = (end - picture.header) / row;
    // (A height of half the rows found starts at the latest half of them,
    // less one, before the end.)
    const ByteOffset first = std::max<ByteOffset>(4, picture.header - row);
    const ByteOffset last = std::min(end, end + row - (rows_found + 1) / 2 * row);
    if (last < first) return false;
    ByteOffset best = -1;
    int best_height = 0;
    auto consider = [&](ByteOffset header, bool little) {
        if (header < first || header > last) return;
        if (size_field_at(bytes, header - 4, little) != picture.width_px) return;
        const int height = size_field_at(bytes, header - 2, little);
        if (2 * height < rows_found || header + row * height > end + row) return;
        int alike_below = 0;
        for (ByteOffset at = header - 4; at < header && at + row < size; ++at)
            alike_below += alike(at, at + row) ? 1 : 0;
        if (alike_below > 1) return;
        if (best < 0 || std::abs(header - picture.header) < std::abs(best - picture.header) ||
            (std::abs(header - picture.header) == std::abs(best - picture.header) &&
             header < best)) {
            best = header;
            best_height = height;
        }
    };
    // The width's low byte is sought (a search the library widens): the
    // first field byte little-endian, the second big-endian.
    const unsigned char low = static_cast<unsigned char>(picture.width_px & 0xFF);
    const unsigned char* data = bytes.data();
    const unsigned char* from = data + (first - 4);
    const unsigned char* to = data + std::min(size, last - 2);
    while (from < to) {
        const void* found = std::memchr(from, low, static_cast<std::size_t>(to - from));
        if (found == nullptr) break;
        const ByteOffset at = static_cast<const unsigned char*>(found) - data;
        consider(at + 4, true);
        consider(at + 3, false);
        from = static_cast<const unsigned char*>(found) + 1;
    }
    if (best < 0) return false;
    picture.header = best;
    picture.height_px = best_height;
    return true;
}
