#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

// Made-up game data files for the finder's tests: pictures of smooth shapes
// drawn here, their palettes of colour words, and the kinds of bytes that
// lie around pictures in real files (magic, a directory, text, noise,
// sound). Everything comes from fixed seeds, so each file is the same on
// every run.

namespace game_file {

struct Colour {
    int red = 0;  // levels 0 to 31
    int green = 0;
    int blue = 0;
};

struct Scene {
    int width_px = 0;
    int height_px = 0;
    std::vector<Colour> pixels;  // row by row
};

// A sky with clouds, hills and a few lit balls, with a little grain.
Scene draw_scene(int width_px, int height_px, std::uint32_t seed);

using Palette = std::array<std::uint16_t, 256>;

std::uint16_t word_of(Colour colour);

// `colours` colours that the scene uses most (the rest of the 256 entries
// 0), in a shuffled order, so that like colours get unrelated indices.
Palette palette_for(const Scene& scene, int colours, std::uint32_t seed);

// Each pixel as the index of the nearest of the first `colours` entries.
std::vector<std::uint8_t> indexed_pixels(const Scene& scene, const Palette& palette, int colours);

// Each pixel as its own colour word.
std::vector<std::uint16_t> direct_pixels(const Scene& scene);

class Builder {
  public:
    std::int64_t size() const { return static_cast<std::int64_t>(bytes_.size()); }
    const std::vector<std::uint8_t>& bytes() const { return bytes_; }

    void add_bytes(const std::vector<std::uint8_t>& bytes);
    void add_text(const std::string& text);
    // A magic word and a directory of `entries` 16-byte records: a name,
    // an offset and a length.
    void add_directory(int entries, std::uint32_t seed);
    void add_noise(int count, std::uint32_t seed);
    // 8-bit unsigned sound: a few tones and a little hiss.
    void add_sound(int count, std::uint32_t seed);
    void add_zeros(int count);
    // Each returns the offset of its first byte.
    std::int64_t add_palette(const Palette& palette);
    std::int64_t add_indexed(const std::vector<std::uint8_t>& pixels);
    std::int64_t add_direct(const std::vector<std::uint16_t>& pixels);

    // A directory of the parts [first, end) in 16-byte records (a name, the
    // offset and the length, in either byte order), written over the bytes
    // from `at`, which add_zeros kept free for it: the offsets are known
    // once the parts are added.
    struct Part {
        std::int64_t first;
        std::int64_t end;
    };
    void write_directory(std::int64_t at, const std::vector<Part>& parts, bool little);

  private:
    std::vector<std::uint8_t> bytes_;
};

}  // namespace game_file
