/*
 * Produces the bytes that surround pictures in a test file: text, sound, number tables, tile
 * grids, noise, zeros and palettes. make_filler picks a maker by kind, and make_decoy_palette
 * builds 256 colour words and writes them out; both take their variety from the caller's
 * RandomStream. The makers draw from that one stream in program order, so adding or moving a draw
 * changes the bytes that come after it.
 */
#include "bench/find/filler.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace find_bench {
namespace {

// Lower-case ASCII words, none empty, because make_sentence capitalises the first letter by
// arithmetic. The longest has 7 letters, which bounds the length byte in make_text.
constexpr std::array words = {
    "the",    "you",   "door",  "key",     "sword", "cannot", "open",  "gold",    "north",
    "south",  "east",  "west",  "cave",    "dark",  "light",  "take",  "give",    "king",
    "castle", "tower", "level", "score",   "lives", "game",   "over",  "press",   "fire",
    "to",     "start", "a",     "of",      "is",    "and",    "with",  "magic",   "potion",
    "enemy",  "hit",   "point", "shield",  "found", "here",   "there", "nothing", "bridge",
    "river",  "map",   "saved", "loading", "music", "sound",  "on",    "off",     "quit",
};

std::string make_sentence(RandomStream& random) {
    std::string sentence;
    const int count = static_cast<int>(random.between(2, 9));
    for (int i = 0; i < count; ++i) {
        std::string word = words[static_cast<std::size_t>(random.below(words.size()))];
        if (i == 0) word[0] = static_cast<char>(word[0] - 'a' + 'A');
        if (i > 0) sentence += ' ';
        sentence += word;
    }
    // A full stop comes 70% of the time; the rest is split evenly, about 15% for each other mark.
    sentence += random.percent(70) ? "." : (random.percent(50) ? "!" : "?");
    return sentence;
}

// The ending is drawn once, so a run keeps one style: 0 for NUL, 1 for CR LF, 2 for a leading
// length byte. The last sentence is written whole, so the result can run past size.
Bytes make_text(std::size_t size, RandomStream& random) {
    Bytes bytes;
    const int ending = random.below(3);
    while (bytes.size() < size) {
        const std::string sentence = make_sentence(random);
        // The length fits one byte: 9 words of 7 letters, 8 spaces and the end mark make 72.
        if (ending == 2) bytes.push_back(static_cast<std::uint8_t>(sentence.size()));
        append_text(bytes, sentence);
        if (ending == 0) bytes.push_back(0);
        if (ending == 1) append_text(bytes, "\r\n");
    }
    return bytes;
}

// A few notes, each a tone and its overtone with an attack and a decay.
std::vector<double> make_samples(std::size_t count, RandomStream& random) {
    std::vector<double> samples(count);
    std::size_t at = 0;
    while (at < count) {
        // This length also sets the decay below. The last note is cut off when count is reached.
        const std::size_t length = static_cast<std::size_t>(random.between(400, 4000));
        const double period = static_cast<double>(random.between(12, 220)) + random.unit();
        const double overtone = 0.2 + 0.5 * random.unit();
        const double loudness = 0.3 + 0.65 * random.unit();
        for (std::size_t i = 0; i < length && at < count; ++i, ++at) {
            const double t = static_cast<double>(i);
            // The attack climbs from 0 to 1 over 60 samples, while the decay falls to exp(-3),
            // about 0.05, by the note's end. A note thus starts from silence.
            const double envelope =
                std::min(1.0, t / 60.0) * std::exp(-3.0 * t / static_cast<double>(length));
            const double phase = 2 * std::numbers::pi * t / period;
            const double noise = (random.unit() - 0.5) * 0.04;
            // Dividing by 1 + overtone keeps the two sines together within 1, so loudness bounds
            // the tone before the noise is added.
            samples[at] = loudness * envelope * (std::sin(phase) + overtone * std::sin(2 * phase)) /
                              (1 + overtone) +
                          noise;
        }
    }
    return samples;
}

// size counts bytes, so an odd size with 2-byte samples is rounded down. The byte order is drawn
// for 8-bit sound too, where it changes nothing in the samples.
Bytes make_sound(std::size_t size, int sample_bytes, RandomStream& random) {
    const ByteOrder order = random.percent(50) ? ByteOrder::little_endian : ByteOrder::big_endian;
    Bytes bytes;
    for (double sample : make_samples(size / static_cast<std::size_t>(sample_bytes), random)) {
        sample = std::clamp(sample, -1.0, 1.0);
        if (sample_bytes == 1) {
            // Maps -1 to 1 (0.5 rounded away from zero), 0 to 128 and 1 to 255, so the result fits
            // a byte.
            bytes.push_back(static_cast<std::uint8_t>(std::lround(127.5 + 127 * sample)));
        } else {
            // 32000 leaves room within 16 bits. A sample of -1 becomes -32000, written as 0x8300.
            const auto value = static_cast<std::int16_t>(std::lround(32000 * sample));
            append_number(bytes, static_cast<std::uint16_t>(value), 2, order);
        }
    }
    return bytes;
}

// Adds at least 1 for each entry, so offsets rise strictly. The step is drawn once and caps the
// gaps, which makes some tables dense and others sparse.
Bytes make_offset_table(std::size_t size, RandomStream& random) {
    const ByteOrder order = random.percent(50) ? ByteOrder::little_endian : ByteOrder::big_endian;
    Bytes bytes;
    std::uint32_t offset = static_cast<std::uint32_t>(random.between(0, 4096));
    const long long step = random.between(16, 20000);
    while (bytes.size() + 4 <= size) {
        append_number(bytes, offset, 4, order);
        offset += static_cast<std::uint32_t>(random.between(1, step));
    }
    return bytes;
}

Bytes make_point_table(std::size_t size, RandomStream& random) {
    const ByteOrder order = random.percent(50) ? ByteOrder::little_endian : ByteOrder::big_endian;
    Bytes bytes;
    while (bytes.size() + 4 <= size) {
        append_number(bytes, static_cast<std::uint32_t>(random.between(0, 639)), 2, order);
        append_number(bytes, static_cast<std::uint32_t>(random.between(0, 479)), 2, order);
    }
    return bytes;
}

// Fills the grid with one background tile, then draws rectangles over it, later ones covering
// earlier ones. The size runs from 16 x 8 = 128 to 64 x 40 = 2560 bytes.
Bytes make_tile_map(RandomStream& random) {
    const int columns = static_cast<int>(random.between(16, 64));
    const int rows = static_cast<int>(random.between(8, 40));
    const int tiles = static_cast<int>(random.between(8, 120));
    Bytes bytes(static_cast<std::size_t>(columns * rows),
                static_cast<std::uint8_t>(random.between(0, tiles)));
    const int blocks = static_cast<int>(random.between(4, 30));
    for (int b = 0; b < blocks; ++b) {
        const int left = random.below(columns), top = random.below(rows);
        // Clipped at the edge: in 64 columns, a block 12 wide from column 60 ends at 64.
        const int right = std::min(columns, left + static_cast<int>(random.between(1, 12)));
        const int bottom = std::min(rows, top + static_cast<int>(random.between(1, 6)));
        const auto tile = static_cast<std::uint8_t>(random.between(0, tiles));
        for (int y = top; y < bottom; ++y) {
            for (int x = left; x < right; ++x)
                bytes[static_cast<std::size_t>(y * columns + x)] = tile;
        }
    }
    return bytes;
}

// Red takes bits 0 to 4, green 5 to 9 and blue 10 to 14; bit 15 stays clear. Levels 31, 0, 1 give
// 31 + 1024 = 0x041F.
std::uint16_t word_of_levels(int red, int green, int blue) {
    return static_cast<std::uint16_t>(std::clamp(red, 0, 31) | std::clamp(green, 0, 31) << 5 |
                                      std::clamp(blue, 0, 31) << 10);
}

}  // namespace

// Writes the low byte_count bytes and drops higher ones silently. For 0x1234 in two bytes,
// big-endian shifts by 8 then 0 and gives 12 34; little-endian gives 34 12. byte_count must not
// exceed 4, the width of value.
void append_number(Bytes& bytes, std::uint32_t value, int byte_count, ByteOrder order) {
    for (int i = 0; i < byte_count; ++i) {
        const int shift = order == ByteOrder::little_endian ? 8 * i : 8 * (byte_count - 1 - i);
        bytes.push_back(static_cast<std::uint8_t>(value >> shift));
    }
}

// Adds no terminator or length; NUL bytes inside the string are copied too, which padded directory
// names need.
void append_text(Bytes& bytes, const std::string& text) {
    bytes.insert(bytes.end(), text.begin(), text.end());
}

Bytes make_filler(FillerKind kind, std::size_t size, RandomStream& random) {
    switch (kind) {
        case FillerKind::text:
            return make_text(size, random);
        case FillerKind::packed: {
            Bytes bytes(size);
            for (auto& byte : bytes) byte = random.byte();
            return bytes;
        }
        case FillerKind::sound_8bit:
            return make_sound(size, 1, random);
        case FillerKind::sound_16bit:
            return make_sound(size, 2, random);
        case FillerKind::offset_table:
            return make_offset_table(size, random);
        case FillerKind::point_table:
            return make_point_table(size, random);
        case FillerKind::tile_map:
            return make_tile_map(random);
        case FillerKind::padding:
            return Bytes(size, 0);
    }
    return {};
}

Bytes make_decoy_palette(DecoyPalette kind, RandomStream& random) {
    std::array<std::uint16_t, 256> palette{};
    switch (kind) {
        case DecoyPalette::random_words:
            for (auto& word : palette) word = static_cast<std::uint16_t>(random.next() & 0x7FFF);
            break;
        case DecoyPalette::grey_ramp:
            for (int i = 0; i < 256; ++i)
                palette[static_cast<std::size_t>(i)] = word_of_levels(i / 8, i / 8, i / 8);
            break;
        case DecoyPalette::hue_ramps:
        case DecoyPalette::short_ramps: {
            const int length = kind == DecoyPalette::hue_ramps ? 32 : 16;
            for (int ramp = 0; ramp < 256 / length; ++ramp) {
                const int red = random.below(32), green = random.below(32), blue = random.below(32);
                for (int step = 0; step < length; ++step) {
                    // Step 0 is black and the last step reaches the full colour, hence length - 1.
                    // With red 20 and length 16, step 3 gives 60 / 15 = 4.
                    palette[static_cast<std::size_t>(ramp * length + step)] =
                        word_of_levels(red * step / (length - 1), green * step / (length - 1),
                                       blue * step / (length - 1));
                }
            }
            break;
        }
    }
    Bytes bytes;
    for (std::uint16_t word : palette) append_number(bytes, word, 2, ByteOrder::big_endian);
    return bytes;
}

}  // namespace find_bench
