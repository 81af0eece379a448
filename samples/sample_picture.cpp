/*
 * Paints the 320 x 200 landscape as palette entries, using whole-number arithmetic and fixed
 * random seeds so that each run gives the same picture. One canvas is passed from step to step and
 * painted from back to front, each step covering what lies behind it. Hill, ridge and lake shapes
 * are small functions of position, which later steps call again to set trees, house and flowers on
 * the ground. Most shading goes through a dither between neighbouring entries of a palette range.
 * Some steps read or spare what is already painted, so the order of calls matters.
 */
#include "samples/sample_picture.h"

#include <algorithm>
#include <string_view>

#include "samples/canvas.h"
#include "samples/pattern.h"
#include "samples/sample_font.h"
#include "samples/sample_layout.h"
#include "samples/sample_palette.h"

namespace sample {

namespace {

using Picture = Canvas<std::uint8_t>;
namespace entry = palette;

constexpr int width = sample_picture_width_px;
constexpr int height = sample_picture_height_px;
constexpr int horizon_y = 134;
// Hills and lake stop above this row, and the banner fills the 18 rows from here down.
constexpr int banner_top = 182;

std::uint8_t as_pixel(int palette_entry) { return static_cast<std::uint8_t>(palette_entry); }

// A dithered entry `sixteenths` / 16 steps into `range`.
std::uint8_t shade(PaletteRange range, int sixteenths, int x, int y) {
    return as_pixel(range.first + std::clamp(dithered(sixteenths, x, y), 0, range.count - 1));
}

// A smooth bump of `rise` points at `centre`, `half_width` to each side.
int bump(int x, int centre, int half_width, int rise) {
    const int d = x - centre;
    if (d <= -half_width || d >= half_width) return 0;
    const long left = static_cast<long>(half_width) * half_width - static_cast<long>(d) * d;
    return static_cast<int>(left * left * rise /
                            (static_cast<long>(half_width) * half_width * half_width * half_width));
}

void draw_sky(Picture& picture) {
    for (int y = 0; y < horizon_y; ++y) {
        // Spreads the 32 sky entries over rows 0 to 133, so the last row lands on the last entry.
        // Row 10 gives 37, or 2 entries and 5/16, so 5 points in 16 take the next entry.
        const int sixteenths = y * (palette::sky.count - 1) * 16 / (horizon_y - 1);
        for (int x = 0; x < width; ++x) picture.put(x, y, shade(palette::sky, sixteenths, x, y));
    }
    // The stars share one random sequence, so an extra draw for one star would move all those
    // after it. About one star in four is bright and gets a grey cross around it.
    RandomBits random(7);
    for (int star = 0; star < 70; ++star) {
        const int x = random.below(width);
        const int y = random.below(44);
        const bool bright = random.below(4) == 0;
        picture.put(x, y, as_pixel(bright ? entry::white : entry::light_grey));
        if (bright && y > 0) {
            picture.put(x + 1, y, as_pixel(entry::light_grey));
            picture.put(x - 1, y, as_pixel(entry::light_grey));
            picture.put(x, y + 1, as_pixel(entry::light_grey));
            picture.put(x, y - 1, as_pixel(entry::light_grey));
        }
    }
}

// The reflection in draw_lake is centred on this column too. The lit sides of the hills, trees and
// roof do not follow it: they are fixed to the right.
constexpr int sun_x = 236;
constexpr int sun_y = 112;
constexpr int sun_radius = 16;
constexpr int glow_radius = 28;

void draw_sun(Picture& picture) {
    for (int y = sun_y - glow_radius; y <= sun_y + glow_radius; ++y) {
        for (int x = sun_x - glow_radius; x <= sun_x + glow_radius; ++x) {
            const int dx = x - sun_x;
            const int dy = y - sun_y;
            // Sixteen times the distance, which keeps fractions of a point without floating point.
            // Multiplying by 16 * 16 under the root gives the factor of 16 outside it.
            const int distance_16 = integer_square_root(16L * 16 * (dx * dx + dy * dy));
            if (distance_16 <= sun_radius * 16) {
                picture.put(x, y,
                            shade({palette::sun.first, 7}, distance_16 * 6 / sun_radius, x, y));
            } else if (distance_16 < glow_radius * 16) {
                // The glow thins out with distance, so that it fades into the sky.
                const int out =
                    (distance_16 - sun_radius * 16) / (glow_radius - sun_radius);  // 0..15
                // At `out` 0 each point is painted, at 15 only one in sixteen. Points left alone
                // keep the sky, which must therefore be there first.
                if (dither_threshold(x, y) >= out) {
                    picture.put(x, y, as_pixel(palette::sun.at(7 + out / 2, 16)));
                }
            }
        }
    }
}

// `radius` counts rows; draw_cloud reaches about twice as far sideways.
struct Puff {
    int x;
    int y;
    int radius;
};

// A cloud is a few overlapping puffs, lit from below by the low sun.
void draw_cloud(Picture& picture, std::initializer_list<Puff> puffs) {
    // Starting from the opposite extremes makes the first puff set both bounds, and an empty list
    // leaves top below bottom, so nothing is drawn.
    int top = height;
    int bottom = 0;
    for (const Puff& puff : puffs) {
        top = std::min(top, puff.y - puff.radius);
        bottom = std::max(bottom, puff.y + puff.radius);
    }
    for (int y = top; y <= bottom; ++y) {
        for (int x = 0; x < width; ++x) {
            bool inside = false;
            for (const Puff& puff : puffs) {
                const int dx = (x - puff.x) / 2;  // puffs are twice as wide as high
                const int dy = y - puff.y;
                if (dx * dx + dy * dy <= puff.radius * puff.radius) inside = true;
            }
            if (!inside) continue;
            // The shading runs over the whole cloud and not over each puff, so overlaps show no
            // seams. For a cloud from row 83 to 97, row 90 gives 7 * 240 / 14 = 120, or 7.5
            // entries. The `max` avoids a division by zero when the cloud is one row high.
            const int sixteenths =
                (y - top) * (palette::cloud.count - 1) * 16 / std::max(1, bottom - top);
            picture.put(x, y, shade(palette::cloud, sixteenths, x, y));
        }
    }
}

void draw_birds(Picture& picture) {
    // Each pair is the low point where a bird's two wing strokes meet.
    const int birds[][2] = {{132, 52}, {146, 46}, {158, 55}, {170, 49}};
    for (const auto& bird : birds) {
        picture.draw_line(bird[0] - 4, bird[1] - 2, bird[0], bird[1], as_pixel(entry::black));
        picture.draw_line(bird[0], bird[1], bird[0] + 4, bird[1] - 2, as_pixel(entry::black));
    }
}

// A balloon of five stripes from the colour wheel.
void draw_balloon(Picture& picture) {
    const int cx = 62;
    const int cy = 42;
    const int r = 16;
    const int stripes[] = {palette::hue.at(0, 6), palette::hue.at(1, 6), palette::hue.at(2, 6),
                           palette::hue.at(4, 6), palette::hue.at(5, 6)};
    // A separate canvas serves as a mask: circle and triangle merge into one shape there, and the
    // stripes are then cut by column without regard to which of the two a point came from.
    Picture envelope(width, height, 0);
    envelope.fill_circle(cx, cy, r, 1);
    envelope.fill_triangle(cx - r + 1, cy + 6, cx + r - 1, cy + 6, cx, cy + r + 14, 1);
    for (int y = cy - r; y <= cy + r + 14; ++y) {
        for (int x = cx - r; x <= cx + r; ++x) {
            if (!envelope.contains(x, y) || envelope.at(x, y) == 0) continue;
            // Splits the 33 columns into five stripes; the middle column gives 16 * 5 / 33 = 2,
            // the third.
            const int stripe = std::clamp((x - cx + r) * 5 / (2 * r + 1), 0, 4);
            picture.put(x, y, as_pixel(stripes[stripe]));
        }
    }
    // Ropes and the basket.
    const int basket_top = cy + r + 20;
    picture.draw_line(cx - 3, cy + r + 13, cx - 3, basket_top, as_pixel(palette::wood.first + 3));
    picture.draw_line(cx + 3, cy + r + 13, cx + 3, basket_top, as_pixel(palette::wood.first + 3));
    picture.fill_rectangle(cx - 4, basket_top, 9, 6, as_pixel(palette::wood.at(10, 16)));
    picture.fill_rectangle(cx - 4, basket_top, 9, 1, as_pixel(palette::wood.last()));
}

// The ridge height of the far mountains at x.
int mountain_ridge(int x) {
    static constexpr int points[][2] = {
        {-10, 112}, {14, 96},  {36, 104},  {58, 84},   {84, 100},  {104, 92}, {126, 106}, {152, 80},
        {176, 98},  {198, 94}, {218, 112}, {240, 120}, {258, 108}, {280, 90}, {300, 100}, {330, 94},
    };
    for (std::size_t i = 0; i + 1 < std::size(points); ++i) {
        const int x0 = points[i][0];
        const int x1 = points[i + 1][0];
        if (x < x0 || x > x1) continue;
        const int y0 = points[i][1];
        const int y1 = points[i + 1][1];
        // A straight line between the two points, roughened by -1 to 1 rows. At x = 46 that is 104
        // - 20 * 10 / 22 = 95, give or take one. The noise depends on x alone, so repeated calls
        // for a column agree, as draw_mountains needs when it looks ahead to x + 2.
        return y0 + (y1 - y0) * (x - x0) / (x1 - x0) + hash_noise(x, 0, 3) % 3 - 1;
    }
    return horizon_y;
}

void draw_mountains(Picture& picture) {
    for (int x = 0; x < width; ++x) {
        const int ridge = mountain_ridge(x);
        // Runs 4 rows past the horizon to row 137, since the back hill starts no lower than row
        // 138 and would otherwise leave a gap.
        for (int y = ridge; y < horizon_y + 4; ++y) {
            const int below = y - ridge;
            // A ridge at row 80 carries 10 to 12 rows of snow, one at row 100 or lower none.
            if (ridge < 100 && below < (100 - ridge) / 2 + hash_noise(x, 1, 5) % 3) {
                // Snow on the high peaks, the sunlit side lighter.
                const bool sunlit = mountain_ridge(x + 2) > ridge;
                picture.put(x, y, as_pixel(sunlit ? palette::snow.first : palette::snow.last()));
                continue;
            }
            const int sixteenths = std::min(below, 40) * (palette::mountain.count - 1) * 16 / 40;
            picture.put(x, y, shade(palette::mountain, sixteenths, x, y));
        }
    }
}

int back_hill_top(int x) {
    return 138 - bump(x, 60, 130, 22) - bump(x, 300, 80, 12) - bump(x, 190, 60, 4);
}

int front_hill_top(int x) { return 176 - bump(x, 30, 150, 40) - bump(x, 140, 50, 6); }

// Grass lit from the right by the low sun: slopes that face it are lighter.
void draw_hill(Picture& picture, int (*top_of)(int), int light) {
    for (int x = 0; x < width; ++x) {
        const int top = top_of(x);
        const int slope = top_of(x - 2) - top_of(x + 2);  // > 0 where the ground rises to the right
        for (int y = top; y < banner_top; ++y) {
            const int depth = y - top;
            // The grass darkens by one entry for each 3 rows of depth, down to 10 entries, and by
            // 1.25 entries for each row of `slope`. With light 11, depth 12 and slope 1 this gives
            // 7 * 16 - 20 = 92, before noise of about one entry either way.
            int sixteenths = (light - std::min(depth, 30) / 3) * 16 - slope * 20;
            sixteenths += (hash_noise(x, y, 11) & 31) - 16;
            picture.put(x, y, shade(palette::grass, sixteenths, x, y));
        }
    }
}

constexpr int lake_x = 228;
constexpr int lake_y = 164;
constexpr int lake_half_width = 140;
constexpr int lake_half_height = 26;
// Cuts the ellipse, which alone would begin at row 138, to a straight far shore.
constexpr int lake_top = 144;

// How far (x, y) lies from the lake's centre, 256 on its shore.
int lake_distance(int x, int y) {
    // Scaling each axis by its own half-size turns the ellipse into a circle of radius 256: 70
    // columns right of the centre gives 70 * 256 / 140 = 128, halfway to the shore.
    const long dx = static_cast<long>(x - lake_x) * 256 / lake_half_width;
    const long dy = static_cast<long>(y - lake_y) * 256 / lake_half_height;
    return integer_square_root(dx * dx + dy * dy);
}

void draw_lake(Picture& picture) {
    RandomBits random(21);
    for (int y = lake_top - 2; y < banner_top; ++y) {
        for (int x = 0; x < width; ++x) {
            const int distance = lake_distance(x, y);
            if (distance > 270) continue;
            // Sand fills the two rows above the far shore and a thin rim at distances 257 to 270.
            if (y < lake_top || distance > 256) {
                picture.put(x, y, shade(palette::sand, 8 * 16 + (hash_noise(x, y, 2) & 63), x, y));
                continue;
            }
            // Far water mirrors the bright horizon, near water the darker sky.
            const int sixteenths = (12 - (y - lake_top) * 10 / (banner_top - lake_top)) * 16;
            picture.put(x, y, shade(palette::water, sixteenths, x, y));
        }
        // Ripples: short light streaks, longer and more of them nearer the sun's path.
        for (int ripple = 0; ripple < 6; ++ripple) {
            // Length and start are drawn from the same ranges on each row. The colour below is
            // drawn only for points that pass the test, so a change to the lake's shape alters the
            // ripples that follow.
            const int length = 3 + random.below(8);
            const int start = random.below(width);
            for (int x = start; x < start + length; ++x) {
                if (y >= lake_top && lake_distance(x, y) < 250) {
                    picture.put(x, y, as_pixel(palette::water.at(13 + random.below(3), 16)));
                }
            }
        }
        // The sun's reflection, a broken column of gold below it.
        if (y >= lake_top && (y & 1) == 0) {
            // The column widens from 4 points a side at row 144 to 16 at row 180. Dividing x by 3
            // in the noise makes the broken pieces up to three points wide.
            const int half = 4 + (y - lake_top) / 3;
            for (int x = sun_x - half; x <= sun_x + half; ++x) {
                if (hash_noise(x / 3, y, 9) < 150 && lake_distance(x, y) < 250) {
                    picture.put(x, y,
                                as_pixel(palette::sun.at(2 + std::abs(x - sun_x) * 10 / half, 16)));
                }
            }
        }
    }
}

void draw_boat(Picture& picture) {
    const int x = 168;
    const int y = 162;
    const std::uint8_t hull = as_pixel(palette::wood.at(4, 16));
    // Two triangles sharing a diagonal form the hull, wider at the deck than at the keel. The deck
    // line goes on after them so that it stays visible.
    picture.fill_triangle(x - 14, y, x + 14, y, x - 10, y + 5, hull);
    picture.fill_triangle(x + 14, y, x + 10, y + 5, x - 10, y + 5, hull);
    picture.draw_line(x - 14, y, x + 14, y, as_pixel(palette::wood.at(10, 16)));
    picture.draw_line(x, y - 1, x, y - 22, as_pixel(palette::wood.first));
    picture.fill_triangle(x + 1, y - 22, x + 1, y - 3, x + 13, y - 3, as_pixel(entry::white));
    picture.fill_triangle(x - 1, y - 18, x - 1, y - 3, x - 9, y - 3,
                          as_pixel(palette::cloud.at(12, 16)));
    // Its dark reflection.
    for (int row = 0; row < 4; ++row) {
        // Odd rows step by 2, which breaks up the reflection.
        for (int dx = -9; dx <= 9; dx += 1 + (row & 1)) {
            picture.put(x + dx, y + 6 + row * 2, as_pixel(palette::water.first + 1));
        }
    }
}

void draw_house(Picture& picture) {
    const int left = 44;
    // Sets the floor 10 rows below the hill's top line at x = 60, near the middle of the house, so
    // the walls stand in the grass.
    const int base = front_hill_top(60) + 10;
    const int wall_height = 20;
    const int wall_top = base - wall_height;
    const std::uint8_t wood_dark = as_pixel(palette::wood.at(3, 16));
    picture.fill_rectangle(left, wall_top, 36, wall_height, as_pixel(palette::sand.at(12, 16)));
    picture.fill_rectangle(left + 28, wall_top, 8, wall_height, as_pixel(palette::sand.at(6, 16)));
    // Chimney, then the roof over it.
    picture.fill_rectangle(left + 24, wall_top - 18, 5, 12, as_pixel(palette::stone.at(6, 16)));
    // The roof, in rows of tiles, lighter on the side that faces the sun.
    const int apex = wall_top - 16;
    for (int y = apex; y < wall_top; ++y) {
        // Widens to 15 * 23 / 16 = 21 points a side at the lowest row, so the eaves overhang the
        // 36-point wall. Every third row is 5 entries darker to mark the tile rows.
        const int half = (y - apex) * 23 / 16;
        const bool seam = (y - apex) % 3 == 2;
        for (int x = left + 18 - half; x <= left + 18 + half; ++x) {
            const int lit = x > left + 18 ? 10 : 6;
            picture.put(x, y, as_pixel(palette::brick.at(seam ? lit - 5 : lit, 16)));
        }
    }
    // Door and two lit windows.
    picture.fill_rectangle(left + 15, base - 13, 7, 13, wood_dark);
    picture.put(left + 20, base - 6, as_pixel(entry::yellow));
    for (int window_x : {left + 4, left + 27}) {
        // Frame, pane and crossbars must go in this order, as each is painted over the one before.
        picture.fill_rectangle(window_x - 1, wall_top + 4, 8, 7, wood_dark);
        picture.fill_rectangle(window_x, wall_top + 5, 6, 5, as_pixel(entry::yellow));
        picture.fill_rectangle(window_x + 3, wall_top + 5, 1, 5, wood_dark);
        picture.fill_rectangle(window_x, wall_top + 7, 6, 1, wood_dark);
    }
    // Smoke.
    for (int puff = 0; puff < 4; ++puff) {
        // Each puff sits 4 columns right of and 5 rows above the last, and is 3 entries lighter.
        picture.fill_circle(left + 27 + puff * 4, wall_top - 22 - puff * 5, 2 + puff / 2,
                            as_pixel(palette::cloud.at(4 + puff * 3, 16)));
    }
}

void draw_pine(Picture& picture, int x, int ground, int size) {
    picture.fill_rectangle(x - 1, ground - size / 3, 3, size / 3 + 1,
                           as_pixel(palette::wood.at(4, 16)));
    for (int tier = 0; tier < 3; ++tier) {
        // For size 24 the tiers are 8 rows high but only 6 apart, so they overlap, and their
        // half-widths shrink from 8 to 6 to 4. The left half of each is dark and the right half
        // light.
        const int bottom = ground - size / 4 - tier * size / 4;
        const int half = size / 3 - tier * size / 12;
        const int top = bottom - size / 3;
        picture.fill_triangle(x - half, bottom, x, top, x, bottom,
                              as_pixel(palette::foliage.at(3, 16)));
        picture.fill_triangle(x, top, x + half, bottom, x, bottom,
                              as_pixel(palette::foliage.at(11, 16)));
    }
}

void draw_round_tree(Picture& picture, int x, int ground) {
    picture.fill_rectangle(x - 2, ground - 16, 5, 17, as_pixel(palette::wood.at(5, 16)));
    // The crowns overlap, so the order counts: the small bright one comes last to stay on top.
    picture.fill_circle(x - 6, ground - 20, 8, as_pixel(palette::foliage.at(4, 16)));
    picture.fill_circle(x + 6, ground - 21, 8, as_pixel(palette::foliage.at(9, 16)));
    picture.fill_circle(x, ground - 29, 9, as_pixel(palette::foliage.at(7, 16)));
    picture.fill_circle(x + 4, ground - 31, 4, as_pixel(palette::foliage.at(13, 16)));
}

void draw_trees(Picture& picture) {
    // Each tree stands a few rows below the top line of its hill, so that its trunk ends in grass.
    draw_round_tree(picture, 18, front_hill_top(18) + 6);
    draw_pine(picture, 100, front_hill_top(100) + 4, 30);
    draw_pine(picture, 114, front_hill_top(114) + 6, 24);
    for (int x : {262, 276, 290, 306}) {
        draw_pine(picture, x, back_hill_top(x) + 3, 14 + (x % 3) * 2);
    }
}

void draw_flowers(Picture& picture) {
    RandomBits random(33);
    for (int flower = 0; flower < 40; ++flower) {
        const int x = random.below(120);
        const int y = front_hill_top(x) + 12 + random.below(40);
        // Only points that still hold a grass entry get a flower, which keeps flowers off the
        // house and trees, so those must be painted first. The row test comes first and also keeps
        // `at` from reading the banner. A skipped flower is not tried again, so fewer than 40 may
        // appear.
        if (y >= banner_top - 1 || picture.at(x, y) < palette::grass.first ||
            picture.at(x, y) > palette::grass.last()) {
            continue;
        }
        const int colours[] = {entry::red, entry::yellow, entry::white, entry::magenta};
        picture.put(x, y, as_pixel(colours[random.below(4)]));
    }
}

void draw_banner(Picture& picture) {
    picture.fill_rectangle(0, banner_top, width, height - banner_top, as_pixel(entry::navy));
    picture.fill_rectangle(0, banner_top, width, 1, as_pixel(palette::sand.at(14, 16)));
    constexpr std::string_view title = "ZORVANIK SAMPLE";
    const int left = (width - text_width_px(title, 2)) / 2;
    const int top = banner_top + 2;
    // The black copy, one point right and down, goes first and shows as a shadow behind the title.
    for_each_text_point(left + 1, top + 1, title, 2,
                        [&](int x, int y) { picture.put(x, y, as_pixel(entry::black)); });
    for_each_text_point(left, top, title, 2, [&](int x, int y) {
        // The gold moves two entries per row, and `at` holds it at the last sun entry from the
        // ninth row down.
        picture.put(x, y, as_pixel(palette::sun.at((y - top) * 2, 16)));
    });
}

}  // namespace

// The front hill follows the lake and boat so that it can cover the near shore, and the flowers
// wait until all that may hide grass is in place.
std::vector<std::uint8_t> draw_sample_picture() {
    Picture picture(width, height, as_pixel(entry::black));
    draw_sky(picture);
    draw_sun(picture);
    draw_cloud(picture, {{40, 92, 5}, {60, 90, 7}, {82, 93, 4}});
    draw_cloud(picture, {{170, 70, 4}, {188, 68, 6}, {206, 71, 4}, {222, 72, 3}});
    draw_cloud(picture, {{280, 30, 4}, {296, 28, 5}});
    draw_birds(picture);
    draw_balloon(picture);
    draw_mountains(picture);
    draw_hill(picture, back_hill_top, 13);
    draw_lake(picture);
    draw_boat(picture);
    draw_hill(picture, front_hill_top, 11);
    draw_trees(picture);
    draw_house(picture);
    draw_flowers(picture);
    draw_banner(picture);
    return picture.pixels();
}

}  // namespace sample
