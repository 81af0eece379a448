#pragma once

// The data that surrounds pictures in a game file: texts, tables, maps,
// sound, packed (random-looking) data, padding, and palettes that belong to
// no picture in the file.

#include <cstdint>
#include <string>
#include <vector>

#include "bench/find/random_stream.h"

namespace find_bench {

using Bytes = std::vector<std::uint8_t>;

enum class ByteOrder { little_endian, big_endian };

enum class FillerKind {
    text,          // strings of words, ended by NUL or CR LF, or with a length byte
    packed,        // uniform random bytes, as compressed data looks
    sound_8bit,    // unsigned 8-bit samples: tones under an envelope, a little noise
    sound_16bit,   // signed 16-bit samples in either byte order
    offset_table,  // increasing 32-bit offsets
    point_table,   // pairs of 16-bit coordinates
    tile_map,      // a small grid of tile numbers in blocks
    padding,       // zero bytes
};
inline constexpr int filler_kind_count = 8;

// `size` is a guide; a tile map picks its own.
Bytes make_filler(FillerKind kind, std::size_t size, RandomStream& random);

enum class DecoyPalette {
    random_words,  // 256 random colour words with bit 15 clear
    grey_ramp,     // black to white
    hue_ramps,     // 8 ramps of 32 from dark to light, each to a random colour
    short_ramps,   // 16 ramps of 16
};
inline constexpr int decoy_palette_count = 4;

// 512 bytes: 256 colour words, high byte first.
Bytes make_decoy_palette(DecoyPalette kind, RandomStream& random);

void append_number(Bytes& bytes, std::uint32_t value, int byte_count, ByteOrder order);
void append_text(Bytes& bytes, const std::string& text);

}  // namespace find_bench
