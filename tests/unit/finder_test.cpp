#include "zorvanik-find/finder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>

#include "support/game_file.h"
#include "zorvanik-find/listing.h"

namespace {

using namespace game_file;

std::string listing_of(const std::vector<Candidate>& found) {
    std::string text;
    for (const Candidate& candidate : found) text += tsv_line(candidate);
    return text;
}

struct Truth {
    PictureKind kind;
    std::int64_t palette_offset;
    std::int64_t header;
    int width_px;
    int height_px;
};

// Each of `truths` among the candidates found, the numbers without the
// score.
void expect_among(const std::vector<Candidate>& found, const std::vector<Truth>& truths) {
    const std::string listing = listing_of(found);
    for (const Truth& truth : truths) {
        const Candidate expected{truth.kind,     truth.palette_offset, truth.header,
                                 truth.width_px, truth.height_px,      0};
        const std::string line = tsv_line(expected);
        EXPECT_NE(listing.find(line.substr(0, line.rfind('\t'))), std::string::npos)
            << line << "in\n"
            << listing;
    }
}

void expect_first(const std::vector<std::uint8_t>& bytes, const Truth& truth) {
    const std::vector<Candidate> found = find_pictures(bytes);
    ASSERT_FALSE(found.empty());
    const Candidate expected{truth.kind,     truth.palette_offset, truth.header,
                             truth.width_px, truth.height_px,      0};
    // The numbers without the score.
    auto numbers = [](const Candidate& c) {
        return tsv_line(c).substr(0, tsv_line(c).rfind('\t'));
    };
    EXPECT_EQ(numbers(found.front()), numbers(expected)) << listing_of(found);
}

TEST(Finder, IndexedPicturesAmongOtherData) {
    struct Case {
        int width_px;
        int height_px;
        int colours;
        std::uint32_t seed;
    };
    for (const Case& c : {Case{77, 61, 256, 2}, Case{150, 90, 256, 7}, Case{320, 200, 256, 9}}) {
        SCOPED_TRACE("width " + std::to_string(c.width_px) + " seed " + std::to_string(c.seed));
        const Scene scene = draw_scene(c.width_px, c.height_px, c.seed);
        const Palette palette = palette_for(scene, c.colours, c.seed);
        Builder file;
        file.add_directory(12, c.seed);
        file.add_text("Copyright notice and some words of a story that the game tells. ");
        const std::int64_t palette_offset = file.add_palette(palette);
        file.add_noise(333, c.seed);
        const std::int64_t header = file.add_indexed(indexed_pixels(scene, palette, c.colours));
        file.add_sound(5000, c.seed);
        expect_first(file.bytes(),
                     {PictureKind::indexed, palette_offset, header, c.width_px, c.height_px});
    }
}

// A picture whose top rows are flat after zero padding that follows other
// data: the padding's rows are as flat, but in a value the picture hardly
// holds, and are no rows of it.
TEST(Finder, ZeroPaddingBeforeAFlatTopIsNoPartOfThePicture) {
    const Scene scene = draw_scene(176, 120, 5);
    const Palette palette = palette_for(scene, 200, 5);
    std::vector<std::uint8_t> pixels = indexed_pixels(scene, palette, 200);
    std::fill(pixels.begin(), pixels.begin() + 176 * 12, std::uint8_t{199});
    Builder file;
    file.add_directory(8, 5);
    const std::int64_t palette_offset = file.add_palette(palette);
    file.add_noise(3000, 5);
    file.add_zeros(454);
    const std::int64_t header = file.add_indexed(pixels);
    file.add_sound(4000, 5);
    expect_first(file.bytes(), {PictureKind::indexed, palette_offset, header, 176, 120});
}

// Zero padding of a row and a half between other data and a picture whose
// top rows are not black: the padding's last whole row does not line up
// with the picture's first, and the row above it (the other data's last
// bytes and the padding's first) lines up only with the padding.
TEST(Finder, PaddingAboveAPictureEndsItsRows) {
    struct Case {
        int width_px;
        int height_px;
        int padding;
        std::uint32_t seed;
    };
    for (const Case& c : {Case{270, 53, 405, 4}, Case{176, 120, 270, 5}, Case{150, 90, 230, 7},
                          Case{200, 70, 330, 3}}) {
        SCOPED_TRACE("width " + std::to_string(c.width_px));
        const Scene scene = draw_scene(c.width_px, c.height_px, c.seed);
        // (Black first, which the picture does not use; the data before
        // the padding is noise, every byte of it an index into the palette.)
        const Palette colours = palette_for(scene, 255, c.seed);
        Palette palette{};
        std::copy(colours.begin(), colours.begin() + 255, palette.begin() + 1);
        std::vector<std::uint8_t> pixels = indexed_pixels(scene, colours, 255);
        for (std::uint8_t& pixel : pixels) ++pixel;
        Builder file;
        file.add_sound(5000, c.seed);
        // (The picture where a sample window starts.)
        file.add_noise(8192 - 5000 - c.padding, c.seed);
        file.add_zeros(c.padding);
        const std::int64_t header = file.add_indexed(pixels);
        const std::int64_t palette_offset = file.add_palette(palette);
        file.add_sound(3000, c.seed);
        expect_first(file.bytes(),
                     {PictureKind::indexed, palette_offset, header, c.width_px, c.height_px});
    }
}

// Where the directory lists a picture, it starts where it is listed: after
// zero padding when its first rows are flat in the colour of index 0 (the
// rows cannot tell where it starts), in either byte order, when a width
// and height lie a byte before it (another part's numbers, or the last
// bytes of the part before), and when its first rows are noise.
TEST(Finder, TheDirectoryTellsWhereAPictureStarts) {
    const Scene scene = draw_scene(176, 120, 5);
    const Palette palette = palette_for(scene, 200, 5);
    const std::vector<std::uint8_t> pixels = indexed_pixels(scene, palette, 200);
    std::vector<std::uint8_t> flat_top = pixels;
    std::fill(flat_top.begin(), flat_top.begin() + 176 * 12, std::uint8_t{0});
    // A row and a half of noise: no row of it lines up with the next.
    std::vector<std::uint8_t> noisy_top = pixels;
    std::uint32_t state = 5;
    for (std::size_t k = 0; k < 176 + 88; ++k) {
        state = state * 1664525u + 1013904223u;
        noisy_top[k] = static_cast<std::uint8_t>((state >> 24) % 200);
    }
    struct Case {
        const char* what;
        const std::vector<std::uint8_t>& pixels;
        std::vector<std::uint8_t> unlisted;  // after the noise, before the picture
        bool little;
    };
    for (const Case& c :
         {Case{"padding, little-endian", flat_top, std::vector<std::uint8_t>(454, 0), true},
          Case{"padding, big-endian", flat_top, std::vector<std::uint8_t>(454, 0), false},
          Case{"size fields", pixels, {176, 0, 120, 0, 0x5A}, true},
          Case{"noisy first rows", noisy_top, {}, true}}) {
        SCOPED_TRACE(c.what);
        Builder file;
        file.add_text("GAMEDATA");
        const std::int64_t directory = file.size();
        file.add_zeros(4 * 16);
        const std::int64_t palette_offset = file.add_palette(palette);
        const std::int64_t noise = file.size();
        file.add_noise(3000, 5);
        file.add_bytes(c.unlisted);
        const std::int64_t header = file.add_indexed(c.pixels);
        const std::int64_t sound = file.size();
        file.add_sound(4000, 5);
        file.write_directory(directory,
                             {{palette_offset, palette_offset + 512},
                              {noise, noise + 3000},
                              {header, sound},
                              {sound, file.size()}},
                             c.little);
        expect_first(file.bytes(), {PictureKind::indexed, palette_offset, header, 176, 120});
    }
}

// A width and height just before a picture tell where it starts and how
// tall it is, also when its rows seem to go on into other data of its
// width after it (here a picture drawn through the same palette).
TEST(Finder, SizeFieldsTellAPictureGrownIntoTheNext) {
    const Scene scene = draw_scene(176, 120, 5);
    const Scene next_scene = draw_scene(176, 90, 6);
    const Palette palette = palette_for(scene, 200, 5);
    Builder file;
    const std::int64_t palette_offset = file.add_palette(palette);
    file.add_noise(3000, 5);
    file.add_bytes({176, 0, 120, 0});
    const std::int64_t header = file.add_indexed(indexed_pixels(scene, palette, 200));
    file.add_indexed(indexed_pixels(next_scene, palette, 200));
    file.add_sound(4000, 5);
    expect_first(file.bytes(), {PictureKind::indexed, palette_offset, header, 176, 120});
}

// Two pictures of one width, one right after the other, line up row under
// row as one; the directory lists them apart, and each is found whole,
// through its own palette.
TEST(Finder, PicturesThatTheDirectoryListsApart) {
    const Scene first_scene = draw_scene(120, 80, 3);
    const Scene second_scene = draw_scene(120, 60, 12);
    const Palette first_palette = palette_for(first_scene, 256, 3);
    const Palette second_palette = palette_for(second_scene, 256, 12);
    Builder file;
    file.add_text("GAMEDATA");
    const std::int64_t directory = file.size();
    file.add_zeros(5 * 16);
    const std::int64_t first_palette_offset = file.add_palette(first_palette);
    const std::int64_t first = file.add_indexed(indexed_pixels(first_scene, first_palette, 256));
    const std::int64_t second = file.add_indexed(indexed_pixels(second_scene, second_palette, 256));
    const std::int64_t second_palette_offset = file.add_palette(second_palette);
    const std::int64_t sound = file.size();
    file.add_sound(3000, 3);
    file.write_directory(directory,
                         {{first_palette_offset, first},
                          {first, second},
                          {second, second_palette_offset},
                          {second_palette_offset, sound},
                          {sound, file.size()}},
                         false);
    expect_among(find_pictures(file.bytes()),
                 {{PictureKind::indexed, first_palette_offset, first, 120, 80},
                  {PictureKind::indexed, second_palette_offset, second, 120, 60}});
}

// A palette in the order its colours first appear, its rest 0, and another
// picture's palette just after it: the words there tell where the first
// starts only to an entry or two.
TEST(Finder, APaletteFollowedByAnother) {
    for (const std::uint32_t seed : {2u, 6u, 13u}) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        const Scene scene = draw_scene(200, 90, seed);
        const Scene other = draw_scene(120, 80, seed + 1);
        const Palette palette = palette_for(scene, 30, seed);
        const Palette other_palette = palette_for(other, 244, seed + 1);
        Builder file;
        file.add_text("Pictures of the second level. ");
        const std::int64_t header = file.add_indexed(indexed_pixels(scene, palette, 30));
        file.add_sound(4000, seed);
        const std::int64_t palette_offset = file.add_palette(palette);
        file.add_palette(other_palette);
        file.add_sound(1000, seed);
        expect_first(file.bytes(), {PictureKind::indexed, palette_offset, header, 200, 90});
    }
}

// A picture whose first few pixels are unlike the row below them (a bright
// corner, a stray mark): the rows tell its end to the byte, and the start
// that makes it whole rows up to there is taken.
TEST(Finder, AStartUnlikeTheRowBelowIsToldFromTheEnd) {
    struct Case {
        int width_px;
        int height_px;
        int unlike_px;
        std::uint32_t seed;
    };
    for (const Case& c : {Case{13, 158, 4, 3}, Case{77, 61, 5, 2}, Case{150, 90, 6, 7}}) {
        SCOPED_TRACE("width " + std::to_string(c.width_px) + " seed " + std::to_string(c.seed));
        const Scene scene = draw_scene(c.width_px, c.height_px, c.seed);
        const Palette palette = palette_for(scene, 200, c.seed);
        std::vector<std::uint8_t> pixels = indexed_pixels(scene, palette, 200);
        for (int k = 0; k < c.unlike_px; ++k)
            pixels[static_cast<std::size_t>(k)] = static_cast<std::uint8_t>(
                (pixels[static_cast<std::size_t>(k + c.width_px)] + 100 + 37 * k) % 200);
        Builder file;
        file.add_directory(8, c.seed);
        const std::int64_t palette_offset = file.add_palette(palette);
        file.add_noise(2000, c.seed);
        const std::int64_t header = file.add_indexed(pixels);
        file.add_sound(4000, c.seed);
        expect_first(file.bytes(),
                     {PictureKind::indexed, palette_offset, header, c.width_px, c.height_px});
    }
}

TEST(Finder, DirectColourPicture) {
    const Scene scene = draw_scene(150, 90, 9);
    Builder file;
    file.add_directory(5, 9);
    file.add_noise(1001, 9);
    const std::int64_t header = file.add_direct(direct_pixels(scene));
    file.add_sound(3000, 9);
    expect_first(file.bytes(), {PictureKind::direct, -1, header, 150, 90});
}

TEST(Finder, NothingInNoiseTextAndSound) {
    Builder file;
    file.add_noise(50000, 9);
    file.add_text(std::string(3000, 'a'));
    file.add_sound(20000, 9);
    file.add_zeros(4000);
    EXPECT_EQ(listing_of(find_pictures(file.bytes())), "");
}

// A file that lists its parts: a directory, noise, `palette`, sound, the
// picture of `pixels` and more sound. Its bytes, and where the palette and
// the picture start.
struct ListedPicture {
    std::vector<std::uint8_t> bytes;
    std::int64_t palette_offset;
    std::int64_t header;
};

ListedPicture listed_picture(const std::vector<std::uint8_t>& pixels, const Palette& palette,
                             std::uint32_t seed) {
    Builder file;
    file.add_text("GAMEDATA");
    const std::int64_t directory = file.size();
    file.add_zeros(5 * 16);
    const std::int64_t noise = file.size();
    file.add_noise(1000, seed);
    const std::int64_t palette_offset = file.add_palette(palette);
    const std::int64_t first_sound = file.size();
    file.add_sound(1000, seed);
    const std::int64_t header = file.add_indexed(pixels);
    const std::int64_t sound = file.size();
    file.add_sound(3000, 7);
    file.write_directory(directory,
                         {{noise, palette_offset},
                          {palette_offset, first_sound},
                          {first_sound, header},
                          {header, sound},
                          {sound, file.size()}},
                         true);
    return {file.bytes(), palette_offset, header};
}

// A listed picture drawn wide and stretched sideways (each pixel twelve
// wide, as a low-resolution picture scaled up) is alike along its rows many
// pixels on, so its rows stacked four deep are closer read at a short width
// than at its own. At that short width the pixels one row apart are much
// farther apart where its rows end; its own width divides the listed part,
// and is taken.
TEST(Finder, RowEndsTellAStretchedListedPictureFromAShortWidth) {
    const Scene narrow = draw_scene(16, 39, 2);
    Scene scene{183, 39, {}};
    for (int y = 0; y < scene.height_px; ++y) {
        for (int x = 0; x < scene.width_px; ++x)
            scene.pixels.push_back(narrow.pixels[static_cast<std::size_t>(y * 16 + x / 12)]);
    }
    for (int colours : {16, 256}) {
        SCOPED_TRACE(colours);
        const Palette palette = palette_for(scene, colours, 2);
        const ListedPicture file =
            listed_picture(indexed_pixels(scene, palette, colours), palette, 2);
        expect_first(file.bytes, {PictureKind::indexed, file.palette_offset, file.header, 183, 39});
    }
}

// A listed picture of colour blocks wider than tall (9 by 3 pixels), read
// first at its height: the blocks' rows line up there too, but the pixels
// one row apart are far apart where those short rows run over the ends of
// the picture's own.
TEST(Finder, RowEndsTellAListedPictureFromItsHeight) {
    Scene scene{99, 46, {}};
    for (int y = 0; y < scene.height_px; ++y) {
        for (int x = 0; x < scene.width_px; ++x) {
            const int column = x / 9;
            const int row = y / 3;
            scene.pixels.push_back({column * 7 % 32, row * 11 % 32, (column + row) * 5 % 32});
        }
    }
    const Palette palette = palette_for(scene, 16, 3);
    const ListedPicture file = listed_picture(indexed_pixels(scene, palette, 16), palette, 3);
    expect_first(file.bytes, {PictureKind::indexed, file.palette_offset, file.header, 99, 46});
}

// A listed picture of a sky in bands, each row one colour, above a few rows
// of ground: its rows line up at many widths, 8 among them (which divides
// the part too), but the width and height just before it fill the listed
// part exactly.
TEST(Finder, SizeFieldsThatFillTheListedPartTellABandedPicturesWidth) {
    const Scene ground = draw_scene(28, 74, 4);
    Scene scene{28, 74, {}};
    for (int y = 0; y < scene.height_px; ++y) {
        for (int x = 0; x < scene.width_px; ++x) {
            scene.pixels.push_back(y < 70 ? Colour{y / 4, 4 + y / 3, 31 - y / 3}
                                          : ground.pixels[static_cast<std::size_t>(y * 28 + x)]);
        }
    }
    const Palette palette = palette_for(scene, 64, 4);
    for (bool little : {true, false}) {
        SCOPED_TRACE(little);
        Builder file;
        file.add_text("GAMEDATA");
        const std::int64_t directory = file.size();
        file.add_zeros(4 * 16);
        const std::int64_t noise = file.size();
        file.add_noise(1000, 4);
        const std::int64_t palette_offset = file.add_palette(palette);
        const std::int64_t sound = file.size();
        file.add_sound(1500, 4);
        file.add_bytes(little ? std::vector<std::uint8_t>{28, 0, 74, 0}
                              : std::vector<std::uint8_t>{0, 28, 0, 74});
        const std::int64_t header = file.add_indexed(indexed_pixels(scene, palette, 64));
        const std::int64_t more_sound = file.size();
        file.add_sound(2000, 5);
        file.write_directory(directory,
                             {{noise, palette_offset},
                              {palette_offset, sound},
                              {header, more_sound},
                              {more_sound, file.size()}},
                             little);
        expect_first(file.bytes(), {PictureKind::indexed, palette_offset, header, 28, 74});
    }
}

// A picture with its width and height before it and its palette right
// after it, in a file without a directory; another picture follows, whose
// palette lies before them. The rows first seen to repeat run on into the
// palette (its first entries line up with the picture's last rows), which
// is still the picture's: their ends are rough. A narrow picture's rows,
// read on through a palette in colour order, run on into the next picture
// (smooth along its rows, so alike every 8 pixels): the palette bounds
// them. And a narrow picture drawn small and scaled up is first read grown
// into the next one through a palette not its own, too poor a picture for
// a closer look; the fields make a picture of its own of it, which gets one.
TEST(Finder, APaletteJustAfterAPictureIsItsOwnAndBoundsItsRows) {
    struct Case {
        int width_px;
        int height_px;
        int scale;
        bool colour_order;
        std::uint32_t seed;
    };
    for (const Case& c :
         {Case{40, 100, 1, false, 2}, Case{8, 100, 1, true, 2}, Case{8, 256, 4, true, 1}}) {
        SCOPED_TRACE(c.width_px * 1000 + c.height_px);
        const Scene small = draw_scene(c.width_px / c.scale, c.height_px / c.scale, c.seed);
        Scene scene{c.width_px, c.height_px, {}};
        for (int y = 0; y < c.height_px; ++y) {
            for (int x = 0; x < c.width_px; ++x) {
                scene.pixels.push_back(small.pixels[static_cast<std::size_t>(
                    y / c.scale * small.width_px + x / c.scale)]);
            }
        }
        Palette palette = palette_for(scene, 256, c.seed);
        if (c.colour_order) std::sort(palette.begin(), palette.end());
        const Scene next = draw_scene(320, 120, 6);
        const Palette next_palette = palette_for(next, 256, 6);
        Builder file;
        file.add_text("Copyright notice and some words of a story that the game tells. ");
        file.add_noise(700, 5);
        const std::int64_t next_palette_offset = file.add_palette(next_palette);
        file.add_bytes({static_cast<std::uint8_t>(c.width_px), 0,
                        static_cast<std::uint8_t>(c.height_px & 0xFF),
                        static_cast<std::uint8_t>(c.height_px >> 8)});
        const std::int64_t header = file.add_indexed(indexed_pixels(scene, palette, 256));
        const std::int64_t palette_offset = file.add_palette(palette);
        const std::int64_t next_header = file.add_indexed(indexed_pixels(next, next_palette, 256));
        file.add_sound(3000, 5);
        expect_among(find_pictures(file.bytes()),
                     {{PictureKind::indexed, palette_offset, header, c.width_px, c.height_px},
                      {PictureKind::indexed, next_palette_offset, next_header, 320, 120}});
    }
}

// A listed picture stretched sideways (each pixel four wide) whose palette
// of fewer than 256 colours is a listed part of its own with another
// picture's palette of all 256 before it: the first palette chosen is that
// other one, and through it the rows line up at a wrong width that divides
// the part. Through the picture's own palette, chosen last, its own width
// is much the closest.
TEST(Finder, AListedPicturesWidthIsToldAgainThroughThePaletteChosenLast) {
    struct Case {
        int width_px;
        int height_px;
        int colours;
        std::uint32_t seed;
    };
    for (const Case& c : {Case{119, 24, 128, 1}, Case{97, 30, 104, 2}, Case{97, 30, 128, 2}}) {
        SCOPED_TRACE("width " + std::to_string(c.width_px) + " colours " +
                     std::to_string(c.colours));
        const int narrow_width = (c.width_px + 3) / 4;
        const Scene narrow = draw_scene(narrow_width, c.height_px, c.seed);
        Scene scene{c.width_px, c.height_px, {}};
        for (int y = 0; y < c.height_px; ++y) {
            for (int x = 0; x < c.width_px; ++x)
                scene.pixels.push_back(
                    narrow.pixels[static_cast<std::size_t>(y * narrow_width + x / 4)]);
        }
        const Palette palette = palette_for(scene, c.colours, c.seed);
        std::vector<std::uint8_t> words;
        for (std::size_t k = 0; k < static_cast<std::size_t>(c.colours); ++k) {
            words.push_back(static_cast<std::uint8_t>(palette[k] >> 8));
            words.push_back(static_cast<std::uint8_t>(palette[k] & 0xFF));
        }
        Builder file;
        file.add_text("GAMEDATA");
        const std::int64_t directory = file.size();
        file.add_zeros(6 * 16);
        const std::int64_t noise = file.size();
        file.add_noise(1000, c.seed);
        const std::int64_t other_palette =
            file.add_palette(palette_for(draw_scene(80, 60, c.seed + 10), 256, c.seed + 10));
        const std::int64_t palette_offset = file.size();
        file.add_bytes(words);
        const std::int64_t first_sound = file.size();
        file.add_sound(1000, c.seed);
        const std::int64_t header = file.add_indexed(indexed_pixels(scene, palette, c.colours));
        const std::int64_t sound = file.size();
        file.add_sound(3000, 7);
        file.write_directory(directory,
                             {{noise, other_palette},
                              {other_palette, palette_offset},
                              {palette_offset, first_sound},
                              {first_sound, header},
                              {header, sound},
                              {sound, file.size()}},
                             true);
        expect_first(file.bytes(),
                     {PictureKind::indexed, palette_offset, header, c.width_px, c.height_px});
    }
}

// A listed picture whose even and odd rows are shaded a level apart (as
// interlaced or dithered in lines) is closer two rows apart than one, and
// is first read at twice its width. Its rows at its own width, which
// divides the listed part and is half the width found, are still clearly
// closer four deep.
TEST(Finder, ALineShadedListedPictureIsNotReadAtTwiceItsWidth) {
    for (int width : {52, 60}) {
        for (std::uint32_t seed : {3u, 4u}) {
            SCOPED_TRACE("width " + std::to_string(width) + " seed " + std::to_string(seed));
            Scene scene = draw_scene(width, 40, seed);
            for (std::size_t k = 0; k < scene.pixels.size(); ++k) {
                Colour& colour = scene.pixels[k];
                const int shade = k / static_cast<std::size_t>(width) % 2 == 0 ? 1 : -1;
                colour.red = std::clamp(colour.red + shade, 0, 31);
                colour.green = std::clamp(colour.green + shade, 0, 31);
                colour.blue = std::clamp(colour.blue + shade, 0, 31);
            }
            const Palette palette = palette_for(scene, 64, seed);
            const ListedPicture file =
                listed_picture(indexed_pixels(scene, palette, 64), palette, seed);
            expect_first(file.bytes,
                         {PictureKind::indexed, file.palette_offset, file.header, width, 40});
        }
    }
}

// A direct-colour picture just after a sound tone whose period is the
// picture's row length in bytes: the first sample window that agrees on
// that period lies in the sound, whose bytes at neither parity are the high
// bytes of colour words, and the picture is told from the windows in it.
TEST(Finder, DirectColourPictureAfterAToneOfItsRowLength) {
    for (int tone_bytes : {816, 1000}) {
        for (std::uint32_t seed : {1u, 8u}) {
            SCOPED_TRACE("tone " + std::to_string(tone_bytes) + " seed " + std::to_string(seed));
            const Scene scene = draw_scene(24, 86, seed);
            Builder file;
            file.add_text("Copyright notice and some words of a story that the game tells. ");
            file.add_noise(9874, seed);
            std::vector<std::uint8_t> tone;
            for (int k = 0; k < tone_bytes; ++k)
                tone.push_back(
                    static_cast<std::uint8_t>(128 + 100 * std::sin(k * 3.14159265 / 24)));
            file.add_bytes(tone);
            const std::int64_t header = file.add_direct(direct_pixels(scene));
            file.add_noise(3000, seed);
            expect_first(file.bytes(), {PictureKind::direct, -1, header, 24, 86});
        }
    }
}

// A narrow picture of few colours, its bytes all small, with a palette of
// just those colours right after it or right before it, and noise before
// and after them. The picture's bytes read as colour words too, so the
// palette is no run of colour words of its own; the rows first seen to
// repeat take in some noise at their ends, whose stray bytes read as
// indices the picture does not have; the rows found run on into the noise
// through a palette not the picture's own, or through its own into the
// palette before it, whose words run on into the picture's; and its first
// or last row is unlike the row next to it (a corner, the noise after).
// Its own palette is found all the same, and its rows through it, from
// where a palette before it ends or up to where one after it starts.
TEST(Finder, APaletteOfFewColoursBesideAPictureOfThem) {
    struct Case {
        int width_px;
        int height_px;
        int colours;
        std::uint32_t seed;
        bool palette_first;
    };
    for (const Case& c :
         {Case{24, 87, 14, 3, false}, Case{24, 87, 8, 4, false}, Case{20, 105, 24, 4, false},
          Case{28, 75, 14, 4, false}, Case{33, 63, 24, 3, false}, Case{40, 52, 24, 4, false},
          Case{52, 40, 8, 3, false}, Case{24, 87, 14, 3, true}, Case{24, 87, 14, 4, true},
          Case{28, 75, 8, 3, true}, Case{40, 52, 24, 4, true}, Case{52, 40, 14, 3, true}}) {
        SCOPED_TRACE("width " + std::to_string(c.width_px) + ", " + std::to_string(c.colours) +
                     " colours, seed " + std::to_string(c.seed) +
                     (c.palette_first ? ", palette first" : ""));
        const Scene scene = draw_scene(c.width_px, c.height_px, c.seed);
        const Palette palette = palette_for(scene, c.colours, c.seed);
        std::vector<std::uint8_t> colours;
        for (int entry = 0; entry < c.colours; ++entry) {
            const std::uint16_t word = palette[static_cast<std::size_t>(entry)];
            colours.push_back(static_cast<std::uint8_t>(word >> 8));
            colours.push_back(static_cast<std::uint8_t>(word));
        }
        Builder file;
        file.add_text("Copyright notice and some words of a story that the game tells. ");
        file.add_noise(700, c.seed);
        std::int64_t palette_offset = file.size();
        if (c.palette_first) file.add_bytes(colours);
        const std::int64_t header = file.add_indexed(indexed_pixels(scene, palette, c.colours));
        if (!c.palette_first) {
            palette_offset = file.size();
            file.add_bytes(colours);
        }
        file.add_noise(1200, c.seed + 1);
        file.add_sound(800, c.seed + 2);
        expect_first(file.bytes(),
                     {PictureKind::indexed, palette_offset, header, c.width_px, c.height_px});
    }
}

}  // namespace

namespace {

// Grain with no shapes: a random field of 0 to 99 summed over 3 x 3
// pixels, plus noise of up to `noise` either way, and quantised from
// `floor` in steps of `step` to indices below `colours`.
std::vector<std::uint8_t> blurred_grain(int width, int height, int colours, int floor, int step,
                                        int noise, std::mt19937& random) {
    std::vector<int> field(static_cast<std::size_t>((width + 2) * (height + 2)));
    for (int& value : field) value = static_cast<int>(random() % 100);
    std::vector<std::uint8_t> grain;
    for (int y = 1; y <= height; ++y) {
        for (int x = 1; x <= width; ++x) {
            int sum = 0;
            for (int dy = -1; dy <= 1; ++dy) {
                for (int dx = -1; dx <= 1; ++dx)
                    sum += field[static_cast<std::size_t>((y + dy) * (width + 2) + x + dx)];
            }
            if (noise > 0) sum += static_cast<int>(random() % (2 * noise + 1)) - noise;
            grain.push_back(
                static_cast<std::uint8_t>(std::clamp((sum - floor) / step, 0, colours - 1)));
        }
    }
    return grain;
}

// Pictures whose rows the bytes alone do not show, in files without a
// directory, set apart by the bytes around them: a sky in flat bands,
// dithered in a pattern that repeats every 8 pixels, over a strip of
// upright strokes, between zero padding (alike every 8 bytes, and rows a
// pixel off line up as well as its own in the bands); and noise in a few
// colours, grain with no shapes, between data that uses every value and
// another picture's palette.
TEST(Finder, PicturesThatTheBytesAroundThemSetApart) {
    constexpr int bands_width = 56;
    constexpr int bands_height = 37;
    std::vector<std::uint8_t> bands;
    for (int y = 0; y < bands_height; ++y) {
        for (int x = 0; x < bands_width; ++x) {
            const int band = y / 5;
            const bool dither = ((x + 3 * (y % 2)) % 8) < 3;
            // (Strokes a few pixels apart, as in letters, at no period.)
            const bool stroke = y >= bands_height - 6 && (0x0c30c1a0c3062ull >> x & 1) != 0;
            bands.push_back(static_cast<std::uint8_t>(stroke ? 100 + y : 2 * band + dither));
        }
    }
    Palette bands_palette{};
    for (int entry = 0; entry < 16; ++entry)
        bands_palette[static_cast<std::size_t>(entry)] =
            word_of(Colour{entry, 4 + entry, 31 - entry});
    for (int entry = 100; entry < 140; ++entry)
        bands_palette[static_cast<std::size_t>(entry)] = word_of(Colour{31, 31, entry % 4});
    {
        Builder file;
        file.add_text("Copyright notice and some words of a story that the game tells. ");
        const std::int64_t palette_offset = file.add_palette(bands_palette);
        file.add_noise(3000, 3);
        file.add_zeros(304);
        const std::int64_t header = file.add_indexed(bands);
        file.add_zeros(488);
        file.add_sound(4000, 3);
        expect_first(file.bytes(),
                     {PictureKind::indexed, palette_offset, header, bands_width, bands_height});
    }
    {
        constexpr int grain_width = 30;
        constexpr int grain_height = 69;
        constexpr int colours = 12;
        std::mt19937 random(10);
        const std::vector<std::uint8_t> grain =
            blurred_grain(grain_width, grain_height, colours, 250, 35, 0, random);
        Palette grain_palette{};
        for (int entry = 0; entry < colours; ++entry) {
            const int level = 4 + 2 * entry;
            grain_palette[static_cast<std::size_t>(entry)] =
                word_of(Colour{level, level, level - 2});
        }
        const Scene scene = draw_scene(100, 60, 4);
        const Palette other_palette = palette_for(scene, 256, 4);
        Builder file;
        file.add_text("Copyright notice and some words of a story that the game tells. ");
        const std::int64_t palette_offset = file.add_palette(grain_palette);
        file.add_noise(4000, 10);
        const std::int64_t header = file.add_indexed(grain);
        file.add_palette(other_palette);
        file.add_sound(3000, 10);
        expect_among(find_pictures(file.bytes()),
                     {{PictureKind::indexed, palette_offset, header, grain_width, grain_height}});
    }
}

// A picture of grain between zero padding, after text and before sound, in
// a file whose directory lists a part that runs from the middle of the text
// into the sound. Through the picture's own palette (a few greys, the rest
// black) the text is all black and the part one smooth picture at the
// sound's row length, likely until it is weighed as the text it mostly is:
// it does not keep the stretch that the padding sets apart from being looked
// at. And the palette follows zero padding, whose last black word can pass
// for its first entry until the picture that fills the stretch is looked at
// closer.
TEST(Finder, PicturesThatTheBytesSetApartInAPartThatReadsAsText) {
    struct Case {
        std::uint32_t seed;
        int grain;        // noise added to the blurred field before it is quantised
        bool wide_sound;  // 16-bit sound after the picture, else 8-bit
    };
    constexpr int width = 31;
    constexpr int height = 67;
    constexpr int colours = 18;
    // Greys a level apart in one channel at a time, by value.
    constexpr int greys[colours][3] = {
        {20, 19, 20}, {20, 20, 20}, {20, 21, 20}, {20, 20, 21}, {21, 20, 21}, {20, 21, 21},
        {21, 21, 21}, {21, 22, 21}, {21, 21, 22}, {22, 21, 22}, {21, 22, 22}, {22, 22, 22},
        {22, 23, 22}, {22, 22, 23}, {23, 22, 23}, {22, 23, 23}, {23, 23, 23}, {23, 23, 24}};
    Palette palette{};
    for (int entry = 0; entry < colours; ++entry) {
        const int* grey = greys[entry];
        palette[static_cast<std::size_t>(entry)] = word_of(Colour{grey[0], grey[1], grey[2]});
    }
    const char* const words[] = {"gold", "magic", "door",   "bridge", "north", "south",  "east",
                                 "west", "cave",  "shield", "potion", "tower", "key",    "map",
                                 "fire", "open",  "take",   "enemy",  "score", "castle", "the",
                                 "and",  "to",    "of",     "is"};
    // (Beside 8-bit sound, all black through the palette and of no row
    // length, the part is no such reading: the last case shows only the
    // palette.)
    for (const Case& c : {Case{5, 50, true}, Case{1, 0, true}, Case{2, 50, false}}) {
        SCOPED_TRACE("seed " + std::to_string(c.seed));
        std::mt19937 random(c.seed);
        const std::vector<std::uint8_t> grain =
            blurred_grain(width, height, colours, 225, 25, c.grain, random);
        // Short sentences, each ended by a zero byte.
        constexpr int text_length = 8000;
        std::string text;
        while (static_cast<int>(text.size()) < text_length) {
            const int count = 2 + static_cast<int>(random() % 7);
            std::string sentence;
            for (int k = 0; k < count; ++k) {
                std::string word = words[random() % 25];
                if (k == 0) word[0] = static_cast<char>(word[0] - 'a' + 'A');
                sentence += (k > 0 ? " " : "") + word;
            }
            sentence += ".?!"[random() % 3];
            text += sentence;
            text.push_back('\0');
        }
        text.resize(text_length - 1);
        text.push_back('\0');

        Builder file;
        auto pad_to_block = [&] { file.add_zeros(static_cast<int>(-file.size() & 511)); };
        const std::int64_t directory = file.size();
        file.add_zeros(8 * 16);
        const std::int64_t first_sound = file.size();
        file.add_sound(4000, c.seed);
        pad_to_block();
        const std::int64_t palette_offset = file.add_palette(palette);
        pad_to_block();
        const Scene scene = draw_scene(100, 60, c.seed);
        const std::int64_t other_palette = file.add_palette(palette_for(scene, 256, c.seed));
        const std::int64_t text_first = file.size();
        file.add_text(text);
        file.add_zeros(269);
        const std::int64_t header = file.add_indexed(grain);
        file.add_zeros(483);
        const std::int64_t sound = file.size();
        if (c.wide_sound) {
            // Signed 16-bit words, low byte first, after a byte of some
            // other part: their high bytes fall on even offsets.
            std::vector<std::uint8_t> samples{static_cast<std::uint8_t>(random() % 256)};
            for (int k = 0; k < 6000; ++k) {
                const double loudness = std::abs(std::sin(k * 0.0011 + 0.3));
                const double level =
                    loudness * (3000.0 * std::sin(k * 0.013) + 1500.0 * std::sin(k * 0.071)) +
                    static_cast<int>(random() % 200) - 100;
                const int word = static_cast<int>(std::clamp(level, -32768.0, 32767.0)) & 0xffff;
                samples.push_back(static_cast<std::uint8_t>(word & 255));
                samples.push_back(static_cast<std::uint8_t>(word >> 8));
            }
            file.add_bytes(samples);
        } else {
            file.add_sound(12000, c.seed + 1);
        }
        const std::int64_t sound_end = file.size();
        file.add_noise(2000, c.seed + 3);
        file.write_directory(directory,
                             {{first_sound, first_sound + 4000},
                              {other_palette, other_palette + 512},
                              {text_first, text_first + 4000},
                              {text_first + 4000, sound + 6000},
                              {sound + 6000, sound_end}},
                             true);
        expect_among(find_pictures(file.bytes()),
                     {{PictureKind::indexed, palette_offset, header, width, height}});
    }
}

}  // namespace
