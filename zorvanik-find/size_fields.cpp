#include "zorvanik-find/size_fields.h"

#include <algorithm>
#include <cstdlib>

int size_field_at(FileBytes bytes, ByteOffset at, bool little) {
    const unsigned a = bytes[static_cast<std::size_t>(at)];
    const unsigned b = bytes[static_cast<std::size_t>(at + 1)];
    return static_cast<int>(little ? a | b << 8 : a << 8 | b);
}

FieldSize fields_filling(FileBytes bytes, ByteOffset header, ByteOffset end, int pixel_bytes,
                         int smallest_width, int largest_width) {
    if (header < 4 || end <= header || end > static_cast<ByteOffset>(bytes.size())) return {};
    for (bool little : {true, false}) {
        const int width = size_field_at(bytes, header - 4, little);
        const int height = size_field_at(bytes, header - 2, little);
        if (width < smallest_width || width > largest_width || height < size_fields_lowest)
            continue;
        if (header + static_cast<ByteOffset>(width) * height * pixel_bytes == end)
            return {width, height};
    }
    return {};
}

void snap_to_size_fields(FileBytes bytes, Candidate& picture) {
    const ByteOffset size = static_cast<ByteOffset>(bytes.size());
    auto number_at = [&](ByteOffset at, bool little) { return size_field_at(bytes, at, little); };
    // The width and height that fields just before `header` give, in
    // either byte order, or none (0 and 0).
    struct Fields {
        int width = 0;
        int height = 0;
        bool operator==(const Fields&) const = default;
    };
    auto fields_before = [&](ByteOffset header) {
        if (header < 4 || header >= size) return Fields{};
        for (bool little : {true, false}) {
            const int width = number_at(header - 4, little);
            const int height = number_at(header - 2, little);
            if (std::abs(width - picture.width_px) > size_fields_slant ||
                height - picture.height_px > size_fields_taller || height < size_fields_lowest)
                continue;
            const ByteOffset end =
                header + static_cast<ByteOffset>(width) * height * picture.bytes_per_pixel();
            if (end <= size) return Fields{width, height};
        }
        return Fields{};
    };
    for (ByteOffset distance = 0; distance <= size_fields_reach; ++distance) {
        for (ByteOffset header : {picture.header - distance, picture.header + distance}) {
            const Fields fields = fields_before(header);
            if (fields.height == 0) continue;
            picture.header = header;
            picture.width_px = fields.width;
            picture.height_px = fields.height;
            // A width and height whose high bytes are the same read the same
            // a byte on in the other byte order ([1 8 1 46] and [8 1 46 1]
            // are both 264 and 302): the first byte after the earlier fields
            // is then the picture's when it is the same as the pixel below
            // it and the last byte of the later reading is not the same as
            // the one above it.
            const ByteOffset row =
                static_cast<ByteOffset>(picture.width_px) * picture.bytes_per_pixel();
            for (ByteOffset other : {header - 1, header + 1}) {
                if (!(fields_before(other) == fields)) continue;
                const ByteOffset early = std::min(header, other);
                const ByteOffset late_last = early + 1 + row * fields.height - 1;
                auto byte = [&](ByteOffset at) { return bytes[static_cast<std::size_t>(at)]; };
                const bool early_pixel = byte(early) == byte(early + row);
                const bool late_pixel = byte(late_last) == byte(late_last - row);
                if (early_pixel != late_pixel) picture.header = early_pixel ? early : early + 1;
            }
            return;
        }
    }
}

bool snap_to_fields_ending_at(FileBytes bytes, Candidate& picture, ByteOffset end) {
    const ByteOffset row = static_cast<ByteOffset>(picture.width_px) * picture.bytes_per_pixel();
    if (row <= 0) return false;
    const ByteOffset from = std::max<ByteOffset>(4, picture.header - row);
    const ByteOffset to = std::min<ByteOffset>(end, static_cast<ByteOffset>(bytes.size()));
    // Whether the fields just before `header` give the picture's width and
    // `height`, in either byte order.
    auto fields_give = [&](ByteOffset header, ByteOffset height) {
        for (bool little : {true, false}) {
            if (size_field_at(bytes, header - 4, little) == picture.width_px &&
                size_field_at(bytes, header - 2, little) == height)
                return true;
        }
        return false;
    };
    // Only headers whole rows before the end can end there: of those, the
    // nearest the header found (the earlier of two as near).
    ByteOffset best = -1;
    ByteOffset best_height = 0;
    for (ByteOffset height = size_fields_lowest; height <= 0xFFFF && end - height * row >= from;
         ++height) {
        const ByteOffset header = end - height * row;
        if (header >= to || !fields_give(header, height)) continue;
        if (best < 0 || std::abs(header - picture.header) <= std::abs(best - picture.header)) {
            best = header;
            best_height = height;
        }
    }
    if (best < 0) return false;
    picture.header = best;
    picture.height_px = static_cast<int>(best_height);
    return true;
}
