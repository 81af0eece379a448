/*
 * Draws a block of 8 x 8 tiles from formulas and character art, and spells out a map that refers
 * to them. Each painter hands a function of x and y to make_tile, which stores the palette entry
 * number returned for each point; grass then overwrites some points. scenery_tiles fixes the
 * order, and draw_sample_tiles appends one letter tile per character and flattens the lot to
 * bytes. A tile's number is nothing but its place in that order, so the map's legend must change
 * whenever the order does.
 */
#include "samples/sample_tiles.h"

#include <array>
#include <string_view>

#include "samples/pattern.h"
#include "samples/sample_font.h"
#include "samples/sample_layout.h"
#include "samples/sample_palette.h"

namespace sample {

namespace {

// The art rows, the glyph bits and the fixed row and column numbers in the painters all count on 8
// here.
constexpr int side = sample_tile_size_px;
using Tile = std::array<std::uint8_t, sample_tile_bytes>;
namespace entry = palette;

// Colours are computed as int and narrowed only here; an entry number above 255 would wrap round
// to another colour.
std::uint8_t as_pixel(int palette_entry) { return static_cast<std::uint8_t>(palette_entry); }

// A tile whose every point is `colour_at(x, y)`.
template <typename ColourAt>
Tile make_tile(ColourAt&& colour_at) {
    Tile tile{};
    for (int y = 0; y < side; ++y) {
        // Rows follow one another, so point (2, 1) is stored at 1 * 8 + 2 = 10.
        for (int x = 0; x < side; ++x) tile[y * side + x] = as_pixel(colour_at(x, y));
    }
    return tile;
}

// Pixel art: one character per point, '.' for `background`.
Tile make_art_tile(const std::array<std::string_view, 8>& rows, int background) {
    return make_tile([&](int x, int y) {
        switch (rows[y][x]) {
            case 'k':
                return entry::black;
            case 'w':
                return entry::white;
            case 'y':
                return entry::yellow;
            case 'r':
                return entry::red;
            case 'R':
                return entry::dark_red;
            case 'g':
                return entry::green;
            case 'G':
                return entry::dark_green;
            case 'b':
                return entry::blue;
            case 'B':
                return entry::navy;
            case 'c':
                return entry::cyan;
            case 'm':
                return entry::magenta;
            case 'l':
                return entry::light_grey;
            case 'd':
                return entry::dark_grey;
            case 'h':
                return palette::sun.last();
            case '1':
                return palette::wood.at(1, 4);
            case '2':
                return palette::wood.at(2, 4);
            case '3':
                return palette::wood.at(3, 4);
            case 'F':
                return palette::foliage.at(3, 16);
            case 'f':
                return palette::foliage.at(12, 16);
            case 'S':
                return palette::stone.at(5, 16);
            case 's':
                return palette::stone.at(11, 16);
            // Any character without a case ends here too, so a mistyped letter in the art shows as
            // background and raises no error.
            default:
                return background;
        }
    });
}

// Bricks of `range`, staggered, with light mortar.
Tile make_brick_tile(PaletteRange range, int salt) {
    return make_tile([&](int x, int y) {
        const bool mortar_row = y == 3 || y == 7;
        // The upper course has its upright joint in column 7 and the lower one in column 3, half a
        // brick apart. With mortar in row 7 as well, tiles laid side by side continue the pattern.
        const bool mortar_column = y < 3 ? x == 7 : x == 3;
        if (mortar_row || mortar_column) return palette::stone.at(12, 16);
        // The remainder is 0 to 4, so bricks take shades 6 to 10 of the range.
        return range.at(6 + hash_noise(x, y, salt) % 5, 16);
    });
}

// Both bounds are included: 7 and 12 give a remainder of 0 to 5 and so shades 7 to 12. `high` must
// not be below `low`, since high - low + 1 could then be a zero divisor.
Tile make_noise_tile(PaletteRange range, int low, int high, int salt) {
    return make_tile([&](int x, int y) {
        return range.at(low + hash_noise(x, y, salt) % (high - low + 1), 16);
    });
}

enum class Flowers { no, yes };

Tile make_grass_tile(int salt, Flowers flowers) {
    Tile tile = make_noise_tile(palette::grass, 7, 12, salt);
    // Blades: darker strokes below lighter tips.
    for (int blade = 0; blade < 5; ++blade) {
        const int x = hash_noise(blade, 0, salt) % side;
        // Kept to rows 1 to 6 because the stroke goes one row below the tip; a tip in row 7 would
        // write past the tile's 64 bytes.
        const int y = 1 + hash_noise(blade, 1, salt) % 6;
        tile[y * side + x] = as_pixel(palette::grass.at(15, 16));
        tile[(y + 1) * side + x] = as_pixel(palette::grass.at(3, 16));
    }
    // Painted after the blades, so that no blade covers a flower.
    if (flowers == Flowers::yes) {
        tile[1 * side + 2] = as_pixel(entry::red);
        tile[5 * side + 6] = as_pixel(entry::yellow);
        tile[4 * side + 1] = as_pixel(entry::white);
    }
    return tile;
}

// Water whose light crests move right by two points per phase, so that
// four tiles in a row animate.
Tile make_water_tile(int phase) {
    return make_tile([&](int x, int y) {
        // The last term shifts every second pair of rows by half a tile. In phase 0 the crest is
        // at x = 0 and 1 in row 0 but at 4 and 5 in row 2; in phase 1 row 0 has it at 6 and 7.
        // Four phases shift by 8 points, a whole tile, which brings the crests back to their
        // start.
        const int wave = (x + 2 * phase + (y / 2 % 2) * 4) % side;
        if (y % 2 == 0 && wave < 2) return palette::water.at(14, 16);
        // Only wave == 2 gets this far, which leaves one dimmer point beside each crest.
        if (y % 2 == 0 && wave < 3) return palette::water.at(10, 16);
        return palette::water.at(4 + (y + phase) % 3, 16);
    });
}

Tile make_plank_tile() {
    return make_tile([](int x, int y) {
        if (y == 3 || y == 7) return palette::wood.at(1, 16);
        if ((x == 1 || x == 6) && (y == 1 || y == 5)) return palette::stone.at(4, 16);  // nails
        // Dividing the coordinates gives one shade to each patch up to three points wide within a
        // plank, like grain. The mask leaves 0 to 3, hence shades 9 to 12.
        return palette::wood.at(9 + (hash_noise(x / 3, y / 4, 4) & 3), 16);
    });
}

Tile make_lava_tile() {
    return make_tile([](int x, int y) {
        // Noise shared by 2 x 2 points makes the blobs, and half-weight noise per point roughens
        // their edges.
        const int heat = hash_noise(x / 2, y / 2, 8) + hash_noise(x, y, 9) / 2;
        if (heat > 300) return static_cast<int>(entry::yellow);
        if (heat > 200) return palette::sun.at(12, 16);
        // Heat is at most 200 here, so 200 / 40 = 5 caps the shade at 9.
        return palette::brick.at(4 + heat / 40, 16);
    });
}

Tile make_ice_tile() {
    return make_tile([](int x, int y) {
        // Points with x + y = 7 form a diagonal crack from (0, 7) up to (5, 2), and (0, 0) is
        // white as well. The limit on x ends the crack early and keeps the corner (7, 7) out.
        if ((x + y) % 7 == 0 && x < 6) return static_cast<int>(entry::white);
        return palette::water.at(13 + (x * 3 + y) % 3, 16);
    });
}

Tile make_roof_tile() {
    return make_tile([](int x, int y) {
        // The second course of four rows is shifted by two points: scales begin at x = 0 and 4
        // above, at 2 and 6 below.
        const int scale_x = (x + (y / 4) * 2) % 4;
        if (y % 4 == 3) return palette::brick.at(2, 16);
        // Row 3 of a course has returned already, so the shade falls 10, 9, 8 down a scale, with 5
        // at its edge.
        return palette::brick.at(scale_x == 0 ? 5 : 10 - y % 4, 16);
    });
}

Tile make_hue_tile() {
    // The 64 points count through the hue range in reading order, from step 0 at the top left to
    // step 63 at the bottom right.
    return make_tile([](int x, int y) { return palette::hue.at(y * side + x, side * side); });
}

Tile make_letter_tile(char letter) {
    // A glyph row holds its leftmost point in the highest bit: x = 0 tests 0x80 and x = 7 tests
    // 0x01.
    const GlyphRows rows = glyph_of(letter);
    return make_tile(
        [&](int x, int y) { return (rows[y] & (0x80 >> x)) != 0 ? entry::white : entry::navy; });
}

// One flat grass shade behind trees, bushes and fences, so that they blend in beside the grass
// tiles of the map.
constexpr int grass_background = palette::grass.first + 9;

// Tiles 16 to 39 as pixel art, eight tiles side by side in each block.
// clang-format off
constexpr std::string_view art_rows[3][8] = {
    {   // 16 cobbles 17 tree  18 pine    19 bush   20 rock   21 fence  22 ladder 23 door
        "SssSSssS ..FFFF.. ...Ff... ........ ........ ..3...3. .3....3. .111111.",
        "ssssSsss .FfffFF. ..FFff.. ........ ...SSS.. .333.333 .333333. 13333331",
        "SssSSssS FfffffFF ...Ff... ..FfF... ..SsssS. ..3...3. .3....3. 13133131",
        "SSSSSSSS FffffFFF ..FFff.. .FffffF. .SssssSS 33333333 .3....3. 13333331",
        "sSSssSss .FFFFFF. .FFFfff. FfffffFF .SsssSSS ..3...3. .333333. 1333331y",
        "sSssssSs ...33... ..FFff.. FFfFFfFF SSSSSSSS 33333333 .3....3. 13333331",
        "sSSssSss ...33... .FFFFff. .FFFFFF. ........ ..3...3. .3....3. 13133131",
        "SSSSSSSS ..3333.. ...33... ........ ........ ..3...3. .333333. 13333331",
    },
    {   // 24 window 25 chest 26 key    27 coin   28 heart  29 smile  30 frown  31 ghost
        "11111111 .111111. ........ ..hhhh.. .rr..rr. ..yyyy.. ..yyyy.. ..wwww..",
        "1yyy1yy1 13333331 .hhh.... .hyyyyh. rrrrrrrr .yyyyyy. .yyyyyy. .wwwwww.",
        "1yyy1yy1 13333331 h...h... hyyhyyyh rwrrrrrr yykyykyy yykyykyy wwbwwbww",
        "11111111 111yy111 h...hhhh hyyhyyyh rrrrrrrr yyyyyyyy yyyyyyyy wwbwwbww",
        "1yyy1yy1 133yy331 h...h.h. hyyhyyyh .rrrrrr. ykyyyyky yykkkkyy wwwwwwww",
        "1yyy1yy1 13333331 .hhh..h. hyyhyyyh ..rrrr.. yykkkkyy ykyyyyky wwwwwwww",
        "11111111 13333331 ........ .hyyyyh. ...rr... .yyyyyy. .yyyyyy. wwwwwwww",
        "........ .111111. ........ ..hhhh.. ........ ..yyyy.. ..yyyy.. w.ww.ww.",
    },
    {   // 32 toadstool 33 flower 34 star 35 sword 36 potion 37 gem 38 arrow 39 target
        "..rrrr.. ...mm... ...y.... .......l ..3333.. ..cccc.. ....y... RRRRRRRR",
        ".rwrrwr. ..myym.. ...y.... ......ll ...ll... .cwcccc. ....yy.. RrrrrrrR",
        "rrrrrrrr ...mm... ..yyy... .....ll. ...ll... cwccccbc yyyyyyy. RrRRRRrR",
        "rwrrrrwr ...g.... yyyyyyy. .h..ll.. ..lmml.. bccccccb yyyyyyyy RrRyyRrR",
        "..llll.. .g.g.... .yyyyy.. ..hll... .lmmwml. .bccccb. yyyyyyy. RrRyyRrR",
        "..lkkl.. ..gg.g.. ..yyy... ..hh.... .lmmmml. ..bccb.. ....yy.. RrRRRRrR",
        "..llll.. ...ggg.. .yy.yy.. .3..h... .lmmmml. ...bb... ....y... RrrrrrrR",
        "........ ...g.... .y...y.. 3....... ..llll.. ........ ........ RRRRRRRR",
    },
};
// clang-format on

// The colour of the points drawn '.' in each of the art tiles.
constexpr int art_backgrounds[3][8] = {
    {entry::black, grass_background, grass_background, grass_background, grass_background,
     grass_background, entry::black, entry::black},
    {palette::sand.first + 12, entry::black, entry::black, entry::black, entry::black, entry::black,
     entry::black, entry::black},
    {grass_background, grass_background, entry::navy, entry::black, entry::black, entry::black,
     entry::dark_red, entry::black},
};

// The order of the calls is the numbering. A tile inserted anywhere but at the end renumbers those
// after it, which the legend in make_sample_tile_map would not follow.
std::vector<Tile> scenery_tiles() {
    std::vector<Tile> tiles;
    tiles.push_back(make_brick_tile(palette::brick, 1));          // 0 red bricks
    tiles.push_back(make_brick_tile(palette::stone, 2));          // 1 stone wall
    tiles.push_back(make_grass_tile(3, Flowers::no));             // 2 grass
    tiles.push_back(make_grass_tile(4, Flowers::yes));            // 3 grass with flowers
    tiles.push_back(make_noise_tile(palette::wood, 3, 7, 5));     // 4 earth
    tiles.push_back(make_noise_tile(palette::sand, 8, 13, 6));    // 5 sand
    tiles.push_back(make_noise_tile(palette::stone, 12, 15, 7));  // 6 snow
    for (int phase = 0; phase < 4; ++phase) tiles.push_back(make_water_tile(phase));  // 7 to 10
    tiles.push_back(make_plank_tile());                                               // 11 planks
    tiles.push_back(make_ice_tile());                                                 // 12 ice
    tiles.push_back(make_lava_tile());                                                // 13 lava
    tiles.push_back(make_roof_tile());                                                // 14 roof
    tiles.push_back(make_hue_tile());  // 15 colour wheel
    // Sixteen tiles come before the art, so column 4 of block 1, the heart, becomes tile 16 + 8 +
    // 4 = 28.
    for (int block = 0; block < 3; ++block) {
        for (int in_block = 0; in_block < 8; ++in_block) {
            std::array<std::string_view, 8> rows;
            // Each tile takes eight characters and a space in the art, hence the step of 9: the
            // third tile of a block starts at character 18.
            for (int y = 0; y < 8; ++y) rows[y] = art_rows[block][y].substr(in_block * 9, 8);
            tiles.push_back(make_art_tile(rows, art_backgrounds[block][in_block]));
        }
    }
    return tiles;
}

constexpr std::string_view letter_tiles_text = "ZORVANIK SAMPLE - 80 TILES OF 8X8 PIXELS";
// The 16 computed and 24 art tiles fill the first half of the block, so the text needs exactly 40
// characters, spaces included.
static_assert(letter_tiles_text.size() == sample_tile_count / 2);

}  // namespace

std::vector<std::uint8_t> draw_sample_tiles() {
    std::vector<Tile> tiles = scenery_tiles();
    for (char letter : letter_tiles_text) tiles.push_back(make_letter_tile(letter));
    std::vector<std::uint8_t> bytes;
    // Tiles are joined without gaps, so tile n starts at byte n * 64, for example tile 28 at 1792.
    for (const Tile& tile : tiles) bytes.insert(bytes.end(), tile.begin(), tile.end());
    return bytes;
}

std::vector<std::uint8_t> make_sample_tile_map() {
    // clang-format off
    constexpr std::string_view rows[sample_tile_map_rows] = {
        "################",
        "#...T...*...P..#",
        "#.^^^^...T.~~~.#",
        "#.^WD^.....~~~.#",
        "#.::::.P.T.~~~.#",
        "#..::...~~~~~~.#",
        "#..*:::::~123~.#",
        "#.T..:..~123~~.#",
        "#...o:.C~~~~~~.#",
        "#.K.:::.....b.P#",
        "#fffff::fffffff#",
        "################",
    };
    // clang-format on
    struct Legend {
        char symbol;
        int tile;
    };
    // Each symbol may appear only once here, and every symbol used in the rows needs an entry.
    constexpr Legend legend[] = {
        {'#', 1},  {'.', 2},  {'*', 3},  {':', 5},  {'~', 7},  {'1', 8},
        {'2', 9},  {'3', 10}, {'^', 14}, {'T', 17}, {'P', 18}, {'b', 19},
        {'o', 20}, {'f', 21}, {'D', 23}, {'W', 24}, {'C', 25}, {'K', 26},
    };
    std::vector<std::uint8_t> map;
    for (std::string_view row : rows) {
        for (char symbol : row) {
            for (const Legend& key : legend) {
                // The search does not stop at a match and has no fallback: a symbol listed twice
                // would add two numbers and an unlisted one none, and either would shift the rest
                // of the map.
                if (key.symbol == symbol) map.push_back(static_cast<std::uint8_t>(key.tile));
            }
        }
    }
    return map;
}

}  // namespace sample
