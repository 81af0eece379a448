#pragma once

// The pictures of the corpus: real pictures cut out and scaled by
// ImageMagick, brought down to colour words (red in bits 0-4, green 5-9,
// blue 10-14, bit 15 clear).

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "bench/find/random_stream.h"

namespace find_bench {

enum class PictureKind { indexed, direct };
enum class Dither { none, floyd_steinberg };

// A picture ImageMagick can read, by the name it reads it under, and its size.
struct PictureSource {
    std::string input;
    int width_px;
    int height_px;
};

struct PictureRequest {
    PictureKind kind;
    int width_px;
    int height_px;
    int most_colours;  // indexed only: the colours ImageMagick quantises to
    Dither dither;     // indexed only
};

struct Picture {
    PictureKind kind = PictureKind::indexed;
    int width_px = 0;
    int height_px = 0;
    // One colour word per pixel, row by row from the top left.
    std::vector<std::uint16_t> words;
    // Set for a picture taken as it is from an indexed file: its own palette
    // of 256 words and its entry numbers, kept in that order.
    std::vector<std::uint16_t> own_palette;
    std::vector<std::uint8_t> own_entries;
    // How it was made, for the corpus listing.
    std::string description;
};

// Cuts a random part of one of `sources` of about the request's aspect,
// scales it to the requested size and, for an indexed picture, quantises it.
// A part that is nearly one colour is cut again elsewhere. Empty when
// ImageMagick fails or no source has a part that fits. `scratch` is a file
// path it may overwrite.
std::optional<Picture> make_picture(const std::vector<PictureSource>& sources,
                                    const PictureRequest& request, RandomStream& random,
                                    const std::string& scratch);

// The colour word of 8-bit channels: each keeps its top five bits.
std::uint16_t colour_word_of_rgb(std::uint8_t red, std::uint8_t green, std::uint8_t blue);

// Writes `words` as an 8-bit PPM (each channel 8 x its level), for
// ImageMagick to read back as a source.
bool write_ppm(const std::string& path, int width_px, int height_px,
               const std::vector<std::uint16_t>& words);

}  // namespace find_bench
