/*
 * Draws small pictures from a seed and turns them into the bytes of made-up data files. draw_scene
 * gives pixels as levels, palette_for picks colour words from them, and indexed_pixels and
 * direct_pixels put the pixels into two stored forms. Builder appends these and filler to one
 * growing byte vector; the offsets it returns can feed write_directory, which fills space kept
 * earlier. Results hang on the order of the random draws: adding or moving one changes what
 * follows for the same seed.
 */
#include "support/game_file.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "samples/pattern.h"

namespace game_file {

namespace {

// The samples' fixed sequence, from a seed spread over its bits.
class Random : public sample::RandomBits {
  public:
    // The product wraps at 32 bits, so neighbouring seeds land far apart; the + 1 turns seed 0
    // into 1 instead of 0.
    explicit Random(std::uint32_t seed) : RandomBits(seed * 2654435761u + 1) {}
    int between(int low, int high) { return low + below(high - low + 1); }
};

int clamp_level(double level) { return std::clamp(static_cast<int>(std::lround(level)), 0, 31); }

Colour random_colour(Random& random) {
    return {random.below(32), random.below(32), random.below(32)};
}

// Share 0 gives `a` and 1 gives `b`: red 10 and 20 at 0.25 give 12.5, stored as 13.
Colour mix(Colour a, Colour b, double share) {
    return {clamp_level(a.red + (b.red - a.red) * share),
            clamp_level(a.green + (b.green - a.green) * share),
            clamp_level(a.blue + (b.blue - a.blue) * share)};
}

// The square of the distance, so thresholds set against it are squares too: 3 levels apart in red
// and 2 in green make 13.
int distance(Colour a, Colour b) {
    return (a.red - b.red) * (a.red - b.red) + (a.green - b.green) * (a.green - b.green) +
           (a.blue - b.blue) * (a.blue - b.blue);
}

Colour colour_of(std::uint16_t word) { return {word & 31, word >> 5 & 31, word >> 10 & 31}; }

}  // namespace

// Red fills bits 0 to 4, green 5 to 9 and blue 10 to 14, so {1, 2, 3} becomes 1 + 64 + 3072 =
// 3137. Levels must be within 0 to 31, or they spill into the next colour's bits.
std::uint16_t word_of(Colour colour) {
    return static_cast<std::uint16_t>(colour.red | colour.green << 5 | colour.blue << 10);
}

Scene draw_scene(int width_px, int height_px, std::uint32_t seed) {
    Random random(seed);
    Scene scene{width_px, height_px,
                std::vector<Colour>(static_cast<std::size_t>(width_px) * height_px)};
    const Colour sky_top = random_colour(random);
    const Colour sky_bottom = random_colour(random);
    const Colour hill_near = random_colour(random);
    const Colour hill_far = random_colour(random);
    const double hill_line = height_px * (0.45 + random.below(30) / 100.0);
    const double wave = 2 + random.below(5);
    struct Ball {
        double x, y, radius;
        Colour lit, dark;
    };
    std::vector<Ball> balls;
    for (int k = 0, count = random.between(2, 5); k < count; ++k) {
        // A picture of 160 by 100 gives radii from 4 to 28; the floor of 2 keeps a range to draw
        // from when a side is under 8 pixels.
        balls.push_back({static_cast<double>(random.below(width_px)),
                         static_cast<double>(random.below(height_px)),
                         4.0 + random.below(std::max(2, std::min(width_px, height_px) / 4)),
                         random_colour(random), random_colour(random)});
    }
    // Clouds and the lie of the land: slow waves across and down, so that
    // no row is one colour throughout, as in a photograph.
    const double cloud_x = 0.05 + random.below(100) / 1000.0;
    const double cloud_y = 0.07 + random.below(100) / 900.0;
    const Colour cloud = random_colour(random);
    for (int y = 0; y < height_px; ++y) {
        for (int x = 0; x < width_px; ++x) {
            // The sines move the horizon by at most 0.11 of the height, so ground stays above 0
            // for the division by it below.
            const double ground = hill_line +
                                  height_px * 0.08 * std::sin(x * wave / width_px * 3.14159) +
                                  height_px * 0.03 * std::sin(x * 0.13 + 1.7);
            const double clouds = 0.5 + 0.25 * std::sin(x * cloud_x + 2 * std::sin(y * cloud_y)) +
                                  0.25 * std::sin(y * cloud_y * 1.7 + x * cloud_x * 0.6);
            Colour colour = y < ground
                                ? mix(mix(sky_top, sky_bottom, y / ground), cloud, clouds * 0.6)
                                : mix(mix(hill_far, hill_near,
                                          (y - ground) / std::max(1.0, height_px - ground)),
                                      cloud, 0.3 * (0.5 + 0.5 * std::sin(x * 0.31 + y * 0.17)));
            for (const Ball& ball : balls) {
                const double dx = x - ball.x;
                const double dy = y - ball.y;
                // 0 at the centre and 1 on the rim, so it serves as the share from lit to dark;
                // where balls overlap, the last one drawn stays.
                const double reach = std::sqrt(dx * dx + dy * dy) / ball.radius;
                if (reach <= 1) colour = mix(ball.lit, ball.dark, reach);
            }
            const int grain = random.below(4) == 0 ? random.below(3) - 1 : 0;
            // The clamp keeps the range word_of needs when grain pushes 31 to 32 or 0 to -1.
            colour = {std::clamp(colour.red + grain, 0, 31),
                      std::clamp(colour.green + grain, 0, 31), std::clamp(colour.blue, 0, 31)};
            scene.pixels[static_cast<std::size_t>(y) * width_px + x] = colour;
        }
    }
    return scene;
}

// Ranks the scene's colours by use, takes them in passes with a shrinking minimum distance, tops
// up with random ones and shuffles. `colours` may be at most 256, the room in the palette.
Palette palette_for(const Scene& scene, int colours, std::uint32_t seed) {
    // The most used colours, then spread: a colour too near one already
    // taken is skipped while there are others.
    std::map<std::uint16_t, int> uses;
    for (const Colour& colour : scene.pixels) ++uses[word_of(colour)];
    std::vector<std::pair<int, std::uint16_t>> ranked;
    for (const auto& [word, count] : uses) ranked.push_back({count, word});
    // Equal counts are ordered by word, so the ranking does not depend on how std::sort treats
    // ties.
    std::sort(ranked.begin(), ranked.end(), [](const auto& a, const auto& b) {
        return a.first != b.first ? a.first > b.first : a.second < b.second;
    });
    std::vector<std::uint16_t> chosen;
    // At 12 a colour must be about 3.5 levels from those taken; at 1 only an equal one is too
    // near, so the remaining colours can enter while there is room.
    for (int spacing : {12, 6, 3, 1, 0}) {
        for (const auto& [count, word] : ranked) {
            if (static_cast<int>(chosen.size()) >= colours) break;
            if (std::find(chosen.begin(), chosen.end(), word) != chosen.end()) continue;
            bool near = false;
            for (std::uint16_t taken : chosen)
                near = near || distance(colour_of(taken), colour_of(word)) < spacing;
            if (!near) chosen.push_back(word);
        }
    }
    Random random(seed);
    // Reached when the scene has fewer colours than asked; repeats are drawn again, so the entries
    // stay distinct.
    while (static_cast<int>(chosen.size()) < colours) {
        const std::uint16_t word = word_of(random_colour(random));
        if (std::find(chosen.begin(), chosen.end(), word) == chosen.end()) chosen.push_back(word);
    }
    // Shuffles from the end down: with 4 entries, the last trades with one of the 4, then the
    // third with one of the first 3.
    for (std::size_t k = chosen.size(); k > 1; --k) {
        std::swap(chosen[k - 1],
                  chosen[static_cast<std::size_t>(random.below(static_cast<int>(k)))]);
    }
    Palette palette{};
    std::copy(chosen.begin(), chosen.end(), palette.begin());
    return palette;
}

std::vector<std::uint8_t> indexed_pixels(const Scene& scene, const Palette& palette, int colours) {
    std::vector<std::uint8_t> pixels;
    pixels.reserve(scene.pixels.size());
    // One search per distinct word; later pixels of the same colour reuse its index.
    std::map<std::uint16_t, std::uint8_t> nearest;
    for (const Colour& colour : scene.pixels) {
        const std::uint16_t word = word_of(colour);
        auto found = nearest.find(word);
        if (found == nearest.end()) {
            int best = 0;
            for (int entry = 1; entry < colours; ++entry) {
                if (distance(colour, colour_of(palette[entry])) <
                    distance(colour, colour_of(palette[best]))) {
                    best = entry;
                }
            }
            found = nearest.emplace(word, static_cast<std::uint8_t>(best)).first;
        }
        pixels.push_back(found->second);
    }
    return pixels;
}

std::vector<std::uint16_t> direct_pixels(const Scene& scene) {
    std::vector<std::uint16_t> words;
    words.reserve(scene.pixels.size());
    for (const Colour& colour : scene.pixels) words.push_back(word_of(colour));
    return words;
}

void Builder::add_bytes(const std::vector<std::uint8_t>& bytes) {
    bytes_.insert(bytes_.end(), bytes.begin(), bytes.end());
}

void Builder::add_text(const std::string& text) {
    bytes_.insert(bytes_.end(), text.begin(), text.end());
}

// Takes 8 + 16 * entries bytes, so 3 entries give 56. The offsets and lengths are random, not tied
// to what the builder holds.
void Builder::add_directory(int entries, std::uint32_t seed) {
    Random random(seed);
    add_text("GAMEDATA");
    for (int k = 0; k < entries; ++k) {
        std::string name = "FILE" + std::to_string(k) + ".BIN";
        name.resize(8, '\0');
        add_text(name);
        for (int byte = 0; byte < 4; ++byte)
            bytes_.push_back(static_cast<std::uint8_t>(random.below(256)));
        for (int byte = 0; byte < 4; ++byte)
            bytes_.push_back(static_cast<std::uint8_t>(byte < 2 ? random.below(256) : 0));
    }
}

// Overwrites in place and does not grow the vector: the 16 * parts.size() bytes from `at` must
// exist already.
void Builder::write_directory(std::int64_t at, const std::vector<Part>& parts, bool little) {
    auto put = [&](std::size_t to, std::int64_t value) {
        for (int k = 0; k < 4; ++k) {
            // 0x1234 goes in as 34 12 00 00 when little and as 00 00 12 34 otherwise.
            const int shift = little ? 8 * k : 8 * (3 - k);
            bytes_[to + static_cast<std::size_t>(k)] = static_cast<std::uint8_t>(value >> shift);
        }
    };
    for (std::size_t k = 0; k < parts.size(); ++k) {
        const std::size_t record = static_cast<std::size_t>(at) + 16 * k;
        std::string name = "PART" + std::to_string(k);
        name.resize(8, '\0');
        std::copy(name.begin(), name.end(), bytes_.begin() + static_cast<std::ptrdiff_t>(record));
        put(record + 8, parts[k].first);
        put(record + 12, parts[k].end - parts[k].first);
    }
}

void Builder::add_noise(int count, std::uint32_t seed) {
    Random random(seed);
    for (int k = 0; k < count; ++k) bytes_.push_back(static_cast<std::uint8_t>(random.below(256)));
}

void Builder::add_sound(int count, std::uint32_t seed) {
    Random random(seed);
    const double first = 0.01 + random.below(100) / 2000.0;
    const double second = 0.07 + random.below(100) / 700.0;
    for (int k = 0; k < count; ++k) {
        const double level =
            128 + 60 * std::sin(k * first) + 30 * std::sin(k * second) + random.below(9) - 4;
        bytes_.push_back(static_cast<std::uint8_t>(std::clamp(static_cast<int>(level), 0, 255)));
    }
}

void Builder::add_zeros(int count) {
    bytes_.insert(bytes_.end(), static_cast<std::size_t>(count), 0);
}

// Stores the 256 entries as 512 bytes, high byte first, so 3137 goes in as 0C 41. The offset is
// read before the first push.
std::int64_t Builder::add_palette(const Palette& palette) {
    const std::int64_t offset = size();
    for (std::uint16_t word : palette) {
        bytes_.push_back(static_cast<std::uint8_t>(word >> 8));
        bytes_.push_back(static_cast<std::uint8_t>(word & 255));
    }
    return offset;
}

std::int64_t Builder::add_indexed(const std::vector<std::uint8_t>& pixels) {
    const std::int64_t offset = size();
    add_bytes(pixels);
    return offset;
}

std::int64_t Builder::add_direct(const std::vector<std::uint16_t>& pixels) {
    const std::int64_t offset = size();
    for (std::uint16_t word : pixels) {
        bytes_.push_back(static_cast<std::uint8_t>(word >> 8));
        bytes_.push_back(static_cast<std::uint8_t>(word & 255));
    }
    return offset;
}

}  // namespace game_file
