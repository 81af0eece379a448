/*
 * Builds the two sample files as byte vectors in memory, and the raw RGB that their pixels turn
 * into. The sample file is strung together from a header, the palette, the tile map, the picture
 * and the tiles, so the order of appending is what puts each part at its offset. The RGB functions
 * go the other way: indexed pixels pass through the palette to colour words, and colour words
 * become three bytes each.
 */
#include "samples/sample_file.h"

#include <string_view>

#include "samples/direct_picture.h"
#include "samples/pattern.h"
#include "samples/sample_layout.h"
#include "samples/sample_palette.h"
#include "samples/sample_picture.h"
#include "samples/sample_tiles.h"

namespace sample {

namespace {

using Bytes = std::vector<std::uint8_t>;

void append_text(Bytes& bytes, std::string_view text) {
    bytes.insert(bytes.end(), text.begin(), text.end());
}

// Sends out the low `byte_count` bytes of `value`, highest first: 0x1234 in 2 bytes gives 0x12,
// 0x34. `byte_count` must not exceed 4, or the shift would reach the width of `value`.
void append_big_endian(Bytes& bytes, std::uint32_t value, int byte_count) {
    for (int shift = (byte_count - 1) * 8; shift >= 0; shift -= 8) {
        bytes.push_back(static_cast<std::uint8_t>(value >> shift));
    }
}

// A header of the kind a data file starts with, and none of it image data:
// a magic, a directory of the file's parts (names and 0-based offsets, as
// such files keep them), texts, and the check bytes of a format we made up.
Bytes make_file_header() {
    Bytes header;
    header.reserve(sample_file_header_bytes);
    append_text(header, "ZSMP");
    append_big_endian(header, 1, 2);  // format version
    append_big_endian(header, 4, 2);  // parts in the directory
    const struct {
        std::string_view name;
        int offset;
        int size;
    } parts[] = {
        {"PAL ", sample_palette_location - 1, sample_palette_bytes},
        {"MAP ", sample_palette_location - 1 + sample_palette_bytes,
         sample_tile_map_columns * sample_tile_map_rows},
        {"PIC ", sample_picture_header, sample_picture_width_px * sample_picture_height_px},
        {"TILE", sample_tile_header, sample_tile_count * sample_tile_bytes},
    };
    for (const auto& part : parts) {
        append_text(header, part.name);
        append_big_endian(header, static_cast<std::uint32_t>(part.offset), 4);
        append_big_endian(header, static_cast<std::uint32_t>(part.size), 4);
    }
    append_text(header, "ZORVANIK SAMPLE DATA FILE");
    header.push_back(0);
    append_text(header, "A LANDSCAPE OF 320 X 200 AND 80 TILES OF 8 X 8, WRITTEN BY MAKE_SAMPLES");
    header.push_back(0);
    // The directory and texts take 154 bytes, so 102 bytes of filler follow, the same on each run
    // because the seed is fixed. The loop pads but does not cut: texts that ran past 256 bytes
    // would push the palette and all after it off their offsets.
    RandomBits random(1234);
    while (header.size() < static_cast<std::size_t>(sample_file_header_bytes)) {
        header.push_back(static_cast<std::uint8_t>(random.next() >> 24));
    }
    return header;
}

}  // namespace

// The parts must add up as in sample_layout.h: 256 + 512 + 192 + 64000 + 5120 = 70080 bytes.
Bytes make_sample_file() {
    Bytes file = make_file_header();
    for (std::uint16_t word : sample_palette_words()) append_big_endian(file, word, 2);
    const Bytes map = make_sample_tile_map();
    file.insert(file.end(), map.begin(), map.end());
    const Bytes picture = draw_sample_picture();
    file.insert(file.end(), picture.begin(), picture.end());
    const Bytes tiles = draw_sample_tiles();
    file.insert(file.end(), tiles.begin(), tiles.end());
    return file;
}

Bytes make_direct_file() {
    Bytes file;
    for (std::uint16_t word : draw_direct_picture()) append_big_endian(file, word, 2);
    return file;
}

Bytes rgb_of_colour_words(std::span<const std::uint16_t> words) {
    Bytes rgb;
    rgb.reserve(words.size() * 3);
    for (std::uint16_t word : words) {
        const Levels levels = levels_of(word);
        // Level 31 becomes 248, so white comes out as 248, 248, 248 and not 255.
        rgb.push_back(static_cast<std::uint8_t>(8 * levels.red));
        rgb.push_back(static_cast<std::uint8_t>(8 * levels.green));
        rgb.push_back(static_cast<std::uint8_t>(8 * levels.blue));
    }
    return rgb;
}

Bytes rgb_of_indexed_pixels(std::span<const std::uint8_t> pixels,
                            const std::array<std::uint16_t, 256>& palette) {
    std::vector<std::uint16_t> words;
    words.reserve(pixels.size());
    for (std::uint8_t pixel : pixels) words.push_back(palette[pixel]);
    return rgb_of_colour_words(words);
}

Bytes sample_raw_rgb() {
    // Kept in a local because the span below only refers to these bytes. Past the 960 header
    // bytes, 69120 pixels remain, 216 rows of 320.
    const Bytes file = make_sample_file();
    return rgb_of_indexed_pixels(std::span(file).subspan(sample_picture_header),
                                 sample_palette_words());
}

Bytes direct_raw_rgb() { return rgb_of_colour_words(draw_direct_picture()); }

}  // namespace sample
