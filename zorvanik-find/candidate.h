#pragma once

#include <cstdint>
#include <span>
#include <vector>

// What the finder reports: a picture it believes is in the file.
using FileBytes = std::span<const std::uint8_t>;

// A 0-based byte offset into the data file. The tools' own numbers differ:
// the inspector's header is such an offset, but a palette location is the
// 1-based position of the palette's first byte (offset + 1).
using ByteOffset = std::int64_t;

enum class PictureKind {
    indexed,  // one byte a pixel, an index into a palette of 256 colour words
    direct,   // one colour word a pixel, high byte first
};

struct Candidate {
    PictureKind kind = PictureKind::indexed;
    ByteOffset palette_offset = -1;  // indexed only: offset of entry 0's high byte
    ByteOffset header = 0;           // offset of the first pixel's first byte
    int width_px = 0;
    int height_px = 0;
    double score = 0;  // 0 to 1, higher is likelier
    // Indexed only: how much the palette's words alone look like a palette
    // (0 to 1), a share of the score.
    double palette_plausibility = 0;

    ByteOffset palette_location() const { return palette_offset + 1; }
    int bytes_per_pixel() const { return kind == PictureKind::direct ? 2 : 1; }
    ByteOffset byte_count() const {
        return static_cast<ByteOffset>(width_px) * height_px * bytes_per_pixel();
    }
    ByteOffset end() const { return header + byte_count(); }
};
