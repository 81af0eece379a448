/*
 * Paints the direct-colour picture as layers on one shared canvas of colour words, from the sky at
 * the back to the title band in front. Shades are worked out in sixteenths of a level with
 * integers only, and word_at dithers them into the word that is stored. The ring, the sea and the
 * lamp's beam read back points already drawn and mix with them, so the order of the layers decides
 * what shines through, what is mirrored and what is hidden.
 */
#include "samples/direct_picture.h"

#include <algorithm>
#include <string_view>

#include "samples/canvas.h"
#include "samples/pattern.h"
#include "samples/sample_font.h"
#include "samples/sample_layout.h"
#include "samples/sample_palette.h"

namespace sample {

namespace {

using Picture = Canvas<std::uint16_t>;

constexpr int width = direct_picture_width_px;
constexpr int height = direct_picture_height_px;
constexpr int horizon_y = 128;
constexpr int band_top = 176;

// Channel levels in sixteenths of a level, so that shading can be
// dithered to the 5-bit levels of a colour word.
struct FineLevels {
    int red;
    int green;
    int blue;
};

// Level 31 becomes 496, the full brightness on this scale.
FineLevels fine(Levels levels) { return {levels.red * 16, levels.green * 16, levels.blue * 16}; }

// A share of 0 gives `from` and a share equal to `of` gives `to`; 160 and 320 mixed 3 of 4 make
// (160 + 960) / 4 = 280. `of` must not be 0.
FineLevels mix_fine(FineLevels from, FineLevels to, int share, int of) {
    auto mix = [&](int a, int b) { return (a * (of - share) + b * share) / of; };
    return {mix(from.red, to.red), mix(from.green, to.green), mix(from.blue, to.blue)};
}

// Multiplies before dividing, since share / of alone would be 0 for every positive share below
// `of`.
FineLevels scale_fine(FineLevels levels, int share, int of) {
    return {levels.red * share / of, levels.green * share / of, levels.blue * share / of};
}

std::uint16_t word_at(FineLevels levels, int x, int y) {
    // Clamped after dithering, because a channel of the colour word has room for 0 to 31 only.
    auto level = [&](int sixteenths) { return std::clamp(dithered(sixteenths, x, y), 0, 31); };
    return colour_word_of({level(levels.red), level(levels.green), level(levels.blue)});
}

// The stored word has whole levels only, so what comes back are multiples of 16: a mix starts from
// the dithered point, not from the finer shade it was made from.
FineLevels fine_at(const Picture& picture, int x, int y) {
    return fine(levels_of(picture.at(x, y)));
}

void draw_sky(Picture& picture) {
    const FineLevels zenith = fine({1, 1, 6});
    const FineLevels middle = fine({12, 5, 17});
    const FineLevels horizon = fine({31, 16, 9});
    for (int y = 0; y < horizon_y; ++y) {
        const int half = horizon_y / 2;
        // Both gradients have the middle colour at row 64, so they join without a step.
        const FineLevels levels = y < half ? mix_fine(zenith, middle, y, half)
                                           : mix_fine(middle, horizon, y - half, horizon_y - half);
        for (int x = 0; x < width; ++x) picture.put(x, y, word_at(levels, x, y));
    }
    // A fixed seed, as the sample file must come out the same on every run.
    RandomBits random(5);
    for (int star = 0; star < 90; ++star) {
        const int x = random.below(width);
        const int y = random.below(60);
        const int brightness = 20 + random.below(12);
        picture.put(x, y, colour_word_of({brightness, brightness, std::min(31, brightness + 3)}));
    }
}

constexpr int planet_x = 104;
constexpr int planet_y = 60;
constexpr int planet_radius = 38;

// The ring, an ellipse tilted a little, given by its position (u, v) in
// the ring's own plane; the parts with v below 0 lie behind the planet.
struct RingPoint {
    int radius_256;  // distance from the centre in the ring plane, planet radii × 256
    // Only its sign is used outside ring_point, to tell the two halves apart.
    int v;
};

RingPoint ring_point(int x, int y) {
    const int dx = x - planet_x;
    const int dy = y - planet_y;
    const int u = dx * 10 + dy * 3;        // along the ring, tipped by about 17 degrees
    const int v = (dy * 10 - dx * 3) * 4;  // across it, squashed fourfold
    const long length = static_cast<long>(u) * u + static_cast<long>(v) * v;
    // u and v are about ten times the distance in points, hence the division by ten radii. For dx
    // = 50 and dy = 15, u is 545 and v is 0, which gives 545 * 256 / 380 = 367, a point on the
    // ring.
    return {integer_square_root(length) * 256 / (planet_radius * 10), v};
}

enum class RingHalf { behind, in_front };

void draw_ring(Picture& picture, RingHalf half) {
    for (int y = planet_y - 40; y <= planet_y + 40; ++y) {
        for (int x = planet_x - 80; x <= planet_x + 80; ++x) {
            const RingPoint point = ring_point(x, y);
            // A point with v = 0 belongs to the front half. Each point falls in exactly one half,
            // so the translucent ring is never mixed twice into the same place.
            if ((point.v >= 0) != (half == RingHalf::in_front)) continue;
            // The ring reaches from about 1.29 to 1.91 planet radii.
            if (point.radius_256 < 330 || point.radius_256 > 490) continue;
            if (point.radius_256 > 420 && point.radius_256 < 436) continue;  // the gap
            // The remainder repeats every 8 units of radius in steps of 7, so the brightness runs
            // from 200 to 249 of 256 and draws fine grooves.
            const int bright = 200 + (point.radius_256 * 7 % 56);
            const FineLevels ring = scale_fine(fine({29, 24, 17}), bright, 256);
            // The ring lets some of what is behind it through.
            picture.put(x, y, word_at(mix_fine(fine_at(picture, x, y), ring, 3, 4), x, y));
        }
    }
}

void draw_planet(Picture& picture) {
    const FineLevels bands[] = {fine({29, 21, 13}), fine({23, 13, 8}), fine({31, 27, 19}),
                                fine({26, 17, 10})};
    for (int y = planet_y - planet_radius; y <= planet_y + planet_radius; ++y) {
        for (int x = planet_x - planet_radius; x <= planet_x + planet_radius; ++x) {
            const int dx = x - planet_x;
            const int dy = y - planet_y;
            // What is left of the squared radius is the squared height of the sphere towards the
            // viewer; below 0 the point lies outside the disc.
            const long rest = static_cast<long>(planet_radius) * planet_radius - dx * dx - dy * dy;
            if (rest < 0) continue;
            const int dz = integer_square_root(rest);
            // Light from the upper right and a little in front.
            const int lambert = (2 * dx - 2 * dy + dz) * 256 / (3 * planet_radius);
            // The light direction (2, -2, 1) has length 3, hence the 3 in the divisor above. At dx
            // = 25, dy = -25, dz is 13, lambert 253 and the light 253 of 256. Points turned away
            // keep 28, so the night side stays faintly visible.
            const int light = 28 + std::max(0, lambert) * 228 / 256;
            const int latitude =
                dy * 256 / planet_radius + (dx * dx) / 60 + hash_noise(x / 4, y, 1) / 64;
            // dy takes the latitude down to -256; adding 512 keeps the index from going negative.
            // Each band is 44 units high, between six and seven rows, and the dx term above curves
            // it.
            const FineLevels colour = bands[((latitude + 512) / 44) % 4];
            picture.put(x, y, word_at(scale_fine(colour, light, 256), x, y));
        }
    }
}

void draw_moon(Picture& picture) {
    const int cx = 262;
    const int cy = 34;
    const int r = 9;
    for (int y = cy - r; y <= cy + r; ++y) {
        for (int x = cx - r; x <= cx + r; ++x) {
            const int dx = x - cx;
            const int dy = y - cy;
            if (dx * dx + dy * dy > r * r) continue;
            // Brightest 4 points left of the centre, where it reaches 80 + 176 = 256; it falls
            // with the squared distance from there and stops at 80.
            const int light = 80 + std::max(0, 176 - ((dx + 4) * (dx + 4) + dy * dy) * 2);
            picture.put(x, y, word_at(scale_fine(fine({30, 30, 28}), light, 256), x, y));
        }
    }
}

// Rows 128 to 175 read rows 127 up to 33, which must be finished by now. Planet and ring therefore
// show in the water, while the lighthouse, drawn later, does not.
void draw_sea(Picture& picture) {
    const FineLevels far = fine({20, 10, 12});
    const FineLevels near = fine({1, 2, 7});
    for (int y = horizon_y; y < band_top; ++y) {
        const FineLevels base = mix_fine(far, near, y - horizon_y, band_top - horizon_y);
        // The sea mirrors the sky, squeezed to half its height, and the
        // mirror image wobbles from row to row.
        const int mirror_y = horizon_y - 1 - (y - horizon_y) * 2;
        // The noise depends on the row alone, so a whole row of the mirror image shifts together.
        const int wobble = hash_noise(0, y, 4) % 5 - 2;
        for (int x = 0; x < width; ++x) {
            const int mirror_x = std::clamp(x + wobble, 0, width - 1);
            FineLevels levels = mix_fine(base, fine_at(picture, mirror_x, mirror_y), 2, 5);
            // Ripples are 2 points wide at the horizon and 7 at the front, which gives the water
            // depth. High noise values become glints of sunset, low ones dark troughs.
            const int ripple = hash_noise(x / (2 + (y - horizon_y) / 8), y, 3);
            if (ripple > 236) levels = mix_fine(levels, fine({31, 22, 16}), 1, 3);
            if (ripple < 30) levels = scale_fine(levels, 3, 4);
            picture.put(x, y, word_at(levels, x, y));
        }
    }
}

void draw_lighthouse(Picture& picture) {
    // Rocks.
    const std::uint16_t rock = colour_word_of({3, 3, 4});
    const std::uint16_t rock_lit = colour_word_of({9, 7, 7});
    // The rocks overhang the right edge, where the canvas clips them, and their lowest row is
    // covered later by the band.
    picture.fill_triangle(236, band_top, 282, 138, 330, band_top, rock);
    picture.fill_triangle(262, band_top, 300, 150, 330, band_top, rock_lit);
    picture.fill_triangle(226, band_top, 250, 160, 270, band_top, rock);
    // The tower narrows upwards, in bands of red and white.
    const int base = 146;
    const int top = 92;
    for (int y = top; y < base; ++y) {
        // Half the width grows from 6 at the top to 8 at the foot.
        const int half = 6 + (y - top) * 3 / (base - top);
        const bool red = ((y - top) / 9) % 2 == 0;
        for (int x = 284 - half; x <= 284 + half; ++x) {
            const int shade = x < 284 ? 150 : 256;  // the lit side faces the sunset
            const FineLevels colour = red ? fine({26, 4, 4}) : fine({30, 29, 27});
            picture.put(x, y, word_at(scale_fine(colour, shade, 256), x, y));
        }
    }
    // The lamp room and its beam, a wedge of light over the sky.
    picture.fill_rectangle(277, top - 10, 15, 10, colour_word_of({31, 30, 18}));
    picture.fill_rectangle(275, top - 13, 19, 3, colour_word_of({4, 4, 5}));
    picture.fill_triangle(277, top - 16, 292, top - 16, 284, top - 22, colour_word_of({4, 4, 5}));
    for (int x = 150; x < 277; ++x) {
        const int spread = (277 - x) / 6;
        for (int y = top - 5 - spread; y <= top - 5 + spread; ++y) {
            // Reading a point does not clip as put does, so the check has to come before fine_at.
            if (!picture.contains(x, y)) continue;
            // The beam widens away from the lamp as it fades: 96 of 256 next to the lamp, 0 at x =
            // 150.
            const int strength = 96 - (277 - x) * 96 / 127;
            picture.put(
                x, y,
                word_at(mix_fine(fine_at(picture, x, y), fine({31, 30, 20}), strength, 256), x, y));
        }
    }
}

void draw_band(Picture& picture) {
    picture.fill_rectangle(0, band_top, width, height - band_top, colour_word_of({0, 0, 0}));
    constexpr std::string_view title = "DIRECT COLOUR";
    const int left = (width - text_width_px(title, 2)) / 2;
    const int top = band_top + 2;
    auto hue_at = [](int x) {
        // Along the whole width once round the colour wheel.
        const int position = x * 6 * 31 / width;
        // Six sections of 31 steps: x = 160 gives position 93, section 3 and rise 0, which is (0,
        // 31, 31). The last column gives 185, still in section 5.
        const int rise = position % 31;
        switch (position / 31) {
            case 0:
                return Levels{31, rise, 0};
            case 1:
                return Levels{31 - rise, 31, 0};
            case 2:
                return Levels{0, 31, rise};
            case 3:
                return Levels{0, 31 - rise, 31};
            case 4:
                return Levels{rise, 0, 31};
            default:
                return Levels{31, 0, 31 - rise};
        }
    };
    for_each_text_point(left, top, title, 2, [&](int x, int y) {
        // The top row of the letters shows the pure hue, and each row below mixes in more white.
        const FineLevels colour = mix_fine(fine(hue_at(x)), fine({31, 31, 31}), y - top, 24);
        picture.put(x, y, word_at(colour, x, y));
    });
    for (int y = height - 4; y < height; ++y) {
        for (int x = 0; x < width; ++x) picture.put(x, y, colour_word_of(hue_at(x)));
    }
}

}  // namespace

std::vector<std::uint16_t> draw_direct_picture() {
    Picture picture(width, height, 0);
    draw_sky(picture);
    draw_moon(picture);
    // The far half goes under the planet and the near half over it, which makes the ring pass
    // around.
    draw_ring(picture, RingHalf::behind);
    draw_planet(picture);
    draw_ring(picture, RingHalf::in_front);
    draw_sea(picture);
    draw_lighthouse(picture);
    draw_band(picture);
    return picture.pixels();
}

}  // namespace sample
