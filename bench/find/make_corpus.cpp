// bench_find_corpus SEED FILE_COUNT DIRECTORY [MIB...]
//
// Writes FILE_COUNT game-like data files GAME01.DAT ... into DIRECTORY (which
// must exist), each with its truth GAME01.truth.tsv beside it, the sample
// files SAMPLE.DAT and DIRECT.DAT with theirs, and CORPUS.txt, which tells
// what the corpus is made of and lists what lies where in every file; the
// first lines of that, the makeup, also go to standard output. For each MIB it
// also writes BIG<MIB>.DAT of exactly that many MiB (with BIG<MIB>.truth.tsv):
// the same pictures spread among much more filler, for timing.
//
// The pictures are ImageMagick's built-in images and the sample files' own
// pictures, cut, scaled and quantised by ImageMagick (`convert` must be on
// the path); the same seed gives the same files with the same ImageMagick.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "bench/find/game_file.h"
#include "bench/find/picture.h"
#include "bench/find/random_stream.h"
#include "samples/direct_picture.h"
#include "samples/sample_file.h"
#include "samples/sample_layout.h"
#include "samples/sample_palette.h"
#include "samples/sample_picture.h"

namespace {

using namespace find_bench;

// Owns the pictures that the plans point to. Each is allocated on its own, so its address holds
// while the vector grows; the pool has to outlive the plans.
struct Pool {
    std::vector<std::unique_ptr<Picture>> pictures;
    const Picture* add(Picture picture) {
        pictures.push_back(std::make_unique<Picture>(std::move(picture)));
        return pictures.back().get();
    }
};

[[noreturn]] void fail(const std::string& message) {
    std::fprintf(stderr, "bench_find_corpus: %s\n", message.c_str());
    std::exit(1);
}

// mode replaces the default truncation, so passing app adds to the file. A size of 0 creates the
// file or empties it.
bool write_file(const std::string& path, const void* data, std::size_t size,
                std::ios::openmode mode = std::ios::trunc) {
    std::ofstream out(path, std::ios::binary | mode);
    out.write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
    // Closing writes out what is still buffered, so a failure at that point shows in the state
    // returned below.
    out.close();
    return static_cast<bool>(out);
}

void write_text(const std::string& path, const std::string& text) {
    if (!write_file(path, text.data(), text.size())) fail("cannot write " + path);
}

// A width from 8 to 1024: mostly small and middling, as sprites, tiles,
// screens and backdrops come.
int pick_width(RandomStream& random) {
    // The four ranges come up about 15, 35, 35 and 15 times in a hundred.
    const int bucket = random.below(100);
    if (bucket < 15) return static_cast<int>(random.between(8, 31));
    if (bucket < 50) return static_cast<int>(random.between(32, 159));
    if (bucket < 85) return static_cast<int>(random.between(160, 400));
    return static_cast<int>(random.between(401, 1024));
}

// A height for an aspect from 1:8 to 4:1, within 12 to 640 rows, and
// then as many rows as make at least 2048 pixels but not much more than
// 90 KiB of pixels.
int pick_height(int width_px, PictureKind kind, RandomStream& random) {
    // Height over width, spread evenly by powers of two: a draw of 0.6 gives 2 to the power 0, a
    // square.
    const double aspect = std::exp2(-3 + 5 * random.unit());
    const int most_pixels = kind == PictureKind::direct ? 60000 : 90000;
    // Rounded up so that the pixel count is reached: width 8 needs 256 rows. At width 1024 two
    // rows would do, and 12 takes over.
    const int least = std::max(12, (2048 + width_px - 1) / width_px);
    // The cap for a direct picture is lower because its pixels take two bytes. Width 1024 allows
    // 87 indexed rows or 58 direct ones. The outer max keeps most from falling below least, which
    // std::clamp requires.
    const int most = std::max(least, std::min(640, most_pixels / width_px));
    return std::clamp(static_cast<int>(std::lround(width_px * aspect)), least, most);
}

int pick_colours(bool shared, RandomStream& random) {
    if (shared) {
        // No more than 128 for a picture that shares, so two of them together stay within the 256
        // entries palette_of accepts.
        constexpr int colours[] = {16, 64, 100, 128};
        return colours[random.below(4)];
    }
    // Repeated values are weights: 256 comes up 3 times in 10, and 100 is left to shared palettes.
    constexpr int colours[] = {16, 16, 32, 64, 64, 128, 200, 256, 256, 256};
    return colours[random.below(10)];
}

struct Sources {
    std::vector<PictureSource> all;
};

// Writes two picture files into the directory and returns them with the built-in images as one
// list. It has to run before plan_corpus, which has pictures made from these names.
Sources write_sources(const std::string& directory) {
    // The sample's own pictures, as RGB for ImageMagick to cut and scale.
    const std::vector<std::uint8_t> entries = sample::draw_sample_picture();
    const auto palette = sample::sample_palette_words();
    std::vector<std::uint16_t> words;
    // Looks up each entry's colour, since write_ppm is given colour words and not entry numbers.
    for (std::uint8_t entry : entries) words.push_back(palette[entry]);
    const std::string landscape = directory + "/sample-landscape.ppm";
    const std::string planet = directory + "/sample-planet.ppm";
    if (!write_ppm(landscape, sample_picture_width_px, sample_picture_height_px, words) ||
        !write_ppm(planet, direct_picture_width_px, direct_picture_height_px,
                   sample::draw_direct_picture())) {
        fail("cannot write the sample pictures into " + directory);
    }
    // The sizes stand beside the names by hand; none is read from an image here.
    return Sources{{{"wizard:", 480, 640},
                    {"rose:", 70, 46},
                    {"logo:", 640, 480},
                    {"granite:", 128, 128},
                    {"netscape:", 216, 144},
                    {landscape, sample_picture_width_px, sample_picture_height_px},
                    {planet, direct_picture_width_px, direct_picture_height_px}}};
}

// The sample's landscape as it lies in SAMPLE.DAT, with its own palette.
Picture sample_landscape() {
    // makeup_of recognises the pictures taken unchanged by the ending of the description, so these
    // words must stay.
    Picture picture{.kind = PictureKind::indexed,
                    .width_px = sample_picture_width_px,
                    .height_px = sample_picture_height_px,
                    .description = "the sample landscape as it is"};
    const auto palette = sample::sample_palette_words();
    // Setting the palette and entries sends palette_of down its short path, which keeps the
    // sample's numbering. plan_corpus also passes over such a picture when it looks for a foreign
    // palette.
    picture.own_palette.assign(palette.begin(), palette.end());
    picture.own_entries = sample::draw_sample_picture();
    // The words are still needed: makeup_of counts the colours from them.
    for (std::uint8_t entry : picture.own_entries) picture.words.push_back(palette[entry]);
    return picture;
}

Picture sample_planet() {
    return Picture{.kind = PictureKind::direct,
                   .width_px = direct_picture_width_px,
                   .height_px = direct_picture_height_px,
                   .words = sample::draw_direct_picture(),
                   .description = "the sample planet as it is"};
}

// Zero words come 60% of the time; the second draw splits the other 40% evenly. A direct group
// gets these settings too, though make_game_file uses them just for indexed ones. The casts rely
// on the enumerators counting up from 0 and on the count constants matching them.
PictureGroup random_group(std::vector<const Picture*> pictures, RandomStream& random) {
    return PictureGroup{.pictures = std::move(pictures),
                        .order = static_cast<PaletteOrder>(random.below(palette_order_count)),
                        .tail = random.percent(60)   ? PaletteTail::zero_words
                                : random.percent(50) ? PaletteTail::random_words
                                                     : PaletteTail::none,
                        .place = static_cast<PalettePlace>(random.below(palette_place_count))};
}

// Widths that must come up: the ends of the range and awkward ones.
constexpr int chosen_widths[] = {8, 1024, 9, 1023, 17, 511, 255, 257, 1000, 13, 99, 640};

// Decides what goes into each file and has the pictures made, but lays out no bytes. The returned
// plans hold pointers into pool.
std::vector<GamePlan> plan_corpus(int file_count, RandomStream& random, const Sources& sources,
                                  const std::string& scratch, Pool& pool) {
    std::vector<GamePlan> plans;
    // Counts across files, so the first 12 pictures made take the chosen widths in turn and later
    // ones a random width.
    std::size_t made = 0;
    auto make = [&](PictureKind kind, int most_colours, RandomStream& file_random) {
        const int width =
            made < std::size(chosen_widths) ? chosen_widths[made] : pick_width(file_random);
        ++made;
        // The initialisers run in order, so the height is drawn before the dither choice.
        const PictureRequest request{
            .kind = kind,
            .width_px = width,
            .height_px = pick_height(width, kind, file_random),
            .most_colours = most_colours,
            .dither = file_random.percent(40) ? Dither::floyd_steinberg : Dither::none};
        // An empty result ends the program, so the plans hold no null picture.
        std::optional<Picture> picture = make_picture(sources.all, request, file_random, scratch);
        if (!picture) {
            fail("no picture of " + std::to_string(request.width_px) + "x" +
                 std::to_string(request.height_px) + " could be made");
        }
        return pool.add(std::move(*picture));
    };

    for (int f = 0; f < file_count; ++f) {
        // Each file draws from a stream of its own, so more draws for one file do not use up those
        // of another.
        RandomStream file_random = random.split();
        GamePlan plan;
        plan.filler_count = static_cast<int>(file_random.between(3, 9));
        plan.decoy_palette_count =
            file_random.percent(70) ? static_cast<int>(file_random.between(1, 2)) : 0;
        // The sample pictures go into the first two files; a corpus of one file has just the
        // landscape.
        if (f == 0)
            plan.groups.push_back(random_group({pool.add(sample_landscape())}, file_random));
        if (f == 1) plan.groups.push_back(random_group({pool.add(sample_planet())}, file_random));
        const int roll = file_random.below(100);
        // Adds 0, 1 or 2 groups for 55, 33 and 12 rolls in a hundred. The first two files start
        // from 0 because they already hold a sample picture, so no file is left without a group.
        const int group_count = (f < 2 ? 0 : 1) + (roll < 55 ? 0 : roll < 88 ? 1 : 2);
        for (int g = 0; g < group_count; ++g) {
            // A quarter of the groups are direct. The next test applies to the other 75%, so about
            // 11% of groups are pairs and 64% single indexed pictures.
            if (file_random.percent(25)) {
                plan.groups.push_back(
                    random_group({make(PictureKind::direct, 0, file_random)}, file_random));
            } else if (file_random.percent(15)) {
                // Two separate statements, so that the first picture's draws come before the
                // second's.
                const Picture* first =
                    make(PictureKind::indexed, pick_colours(true, file_random), file_random);
                const Picture* second =
                    make(PictureKind::indexed, pick_colours(true, file_random), file_random);
                plan.groups.push_back(random_group({first, second}, file_random));
            } else {
                plan.groups.push_back(random_group(
                    {make(PictureKind::indexed, pick_colours(false, file_random), file_random)},
                    file_random));
            }
        }
        plans.push_back(std::move(plan));
    }
    // The palette of another file's picture, as a decoy.
    for (std::size_t f = 0; f < plans.size(); ++f) {
        if (!random.percent(35)) continue;
        // Looks ahead to the next file, so it has to wait until the plans are complete. The
        // remainder brings the last file round to the first.
        const GamePlan& other = plans[(f + 1) % plans.size()];
        for (const PictureGroup& group : other.groups) {
            // Takes the first fitting group and then stops, so a file gets at most one. The
            // landscape, which has its own palette, is passed over.
            if (group.pictures[0]->kind == PictureKind::indexed &&
                group.pictures[0]->own_palette.empty()) {
                plans[f].foreign_palettes.push_back(group.pictures[0]);
                break;
            }
        }
    }
    return plans;
}

// How many of each there are: what the corpus is made of, in a few lines.
std::string makeup_of(const std::vector<GamePlan>& plans, std::size_t total_bytes) {
    // narrowest starts far above any width, so the first picture replaces it.
    int indexed = 0, direct = 0, not_multiple_of_8 = 0, odd = 0, narrowest = 1 << 30, widest = 0;
    int few_colours = 0, some_colours = 0, many_colours = 0, shared = 0, taken_as_is = 0;
    int places[palette_place_count] = {}, tails[palette_tail_count] = {},
        orders[palette_order_count] = {};
    int decoys = 0, foreign = 0, several = 0;
    for (const GamePlan& plan : plans) {
        decoys += plan.decoy_palette_count;
        foreign += static_cast<int>(plan.foreign_palettes.size());
        int pictures = 0;
        for (const PictureGroup& group : plan.groups) {
            for (const Picture* picture : group.pictures) {
                ++pictures;
                (picture->kind == PictureKind::indexed ? indexed : direct) += 1;
                not_multiple_of_8 += picture->width_px % 8 != 0;
                odd += picture->width_px % 2 != 0;
                narrowest = std::min(narrowest, picture->width_px);
                widest = std::max(widest, picture->width_px);
                taken_as_is += picture->description.ends_with("as it is");
            }
            // A direct group has no palette; what follows counts palettes, once for a group and
            // not for each picture.
            if (group.pictures[0]->kind == PictureKind::direct) continue;
            shared += group.pictures.size() > 1;
            std::vector<std::uint16_t> colours;
            for (const Picture* picture : group.pictures)
                colours.insert(colours.end(), picture->words.begin(), picture->words.end());
            // std::unique drops equal neighbours only, so the words have to be sorted first. The
            // count covers the whole group: two pictures of 16 colours with 4 in common give 28.
            std::sort(colours.begin(), colours.end());
            const auto count = std::unique(colours.begin(), colours.end()) - colours.begin();
            (count <= 16 ? few_colours : count <= 64 ? some_colours : many_colours) += 1;
            ++places[static_cast<int>(group.place)];
            // A palette of 256 colours has no unused entries, so its tail setting means nothing.
            if (count < 256) ++tails[static_cast<int>(group.tail)];
            ++orders[static_cast<int>(group.order)];
        }
        several += pictures > 1;
    }
    char text[1200];
    // The added ones and twos stand for SAMPLE.DAT and DIRECT.DAT, which are not in plans: one
    // indexed and one direct picture, and one palette of many colours. The array positions follow
    // the enumerators, so reordering an enum means changing this text. Text beyond the buffer
    // would be cut.
    std::snprintf(
        text, sizeof text,
        "%zu files, %zu bytes; %d pictures (%d indexed, %d direct-colour; %d taken as they are "
        "from "
        "the sample), %d files with several\n"
        "widths %d to %d, %d not a multiple of 8, %d odd\n"
        "palettes: %d of up to 16 colours, %d of 17 to 64, %d of more; %d shared by two pictures\n"
        "  placed just before their pictures %d, just after %d, farther before %d, farther after "
        "%d\n"
        "  of those of fewer than 256 colours, the unused entries zero %d, random %d, absent (the "
        "next chunk follows) %d\n"
        "  entries in order of first use %d, darkest first %d, by colour word %d\n"
        "decoys: %d palettes of no picture (random words, ramps), %d palettes of pictures in other "
        "files\n",
        plans.size() + 2, total_bytes, indexed + direct + 2, indexed + 1, direct + 1,
        taken_as_is + 2, several, narrowest, widest, not_multiple_of_8, odd, few_colours,
        some_colours, many_colours + 1, shared, places[0], places[1], places[2], places[3],
        tails[0], tails[1], tails[2], orders[0], orders[1], orders[2], decoys, foreign);
    return text;
}

// Pads to two digits: 7 gives 07, while 123 stays as it is.
std::string file_number(int number) {
    char text[8];
    std::snprintf(text, sizeof text, "%02d", number);
    return text;
}

// A file of `mib` MiB: segments like the corpus files, each with one or two
// of the corpus's pictures and more filler, up to the size, the last one cut.
void write_big_file(const std::string& directory, int mib, const std::vector<GamePlan>& plans,
                    RandomStream random) {
    const std::string name = directory + "/BIG" + std::to_string(mib);
    // Widened before the shift, so large sizes do not overflow an int. 3 MiB is 3145728 bytes.
    const long long size = static_cast<long long>(mib) << 20;
    std::vector<PictureGroup> groups;
    for (const GamePlan& plan : plans)
        groups.insert(groups.end(), plan.groups.begin(), plan.groups.end());

    long long written = 0;
    std::string truth;
    // Empties what an earlier run left, because the segments below are appended.
    if (!write_file(name + ".DAT", nullptr, 0)) fail("cannot write " + name + ".DAT");
    while (written < size) {
        GamePlan plan{.filler_count = static_cast<int>(random.between(6, 16)),
                      .decoy_palette_count = static_cast<int>(random.between(0, 2))};
        const int count = static_cast<int>(random.between(1, 2));
        for (int i = 0; i < count; ++i) {
            PictureGroup group =
                groups[static_cast<std::size_t>(random.below(static_cast<int>(groups.size())))];
            // Only the three layout settings are taken over, so a picture that comes up again can
            // lie differently each time.
            const PictureGroup placed = random_group(group.pictures, random);
            group.order = placed.order, group.tail = placed.tail, group.place = placed.place;
            plan.groups.push_back(group);
        }
        GameFile segment = make_game_file(plan, random);
        // Cuts the last segment so that the file ends exactly at size: with 1000 bytes to go, a
        // segment of 5000 keeps 1000.
        const auto keep = static_cast<std::size_t>(
            std::min<long long>(size - written, static_cast<long long>(segment.bytes.size())));
        if (!write_file(name + ".DAT", segment.bytes.data(), keep, std::ios::app))
            fail("cannot write " + name + ".DAT");
        // Only the pictures and palettes that were kept whole.
        std::vector<TruthLine> kept;
        // A header is a 0-based offset, so header plus pixel bytes is the first position after the
        // picture. A palette location is 1-based, so adding 511 gives the last of 512 bytes:
        // location 1 needs 512 bytes kept.
        for (const TruthLine& line : segment.truth) {
            const long long bytes_per_pixel = line.kind == PictureKind::direct ? 2 : 1;
            const bool whole = line.header + line.width_px * line.height_px * bytes_per_pixel <=
                                   static_cast<long long>(keep) &&
                               line.palette_location + 511 <= static_cast<long long>(keep);
            if (whole) kept.push_back(line);
        }
        // written is still the start of this segment here; it must be advanced only afterwards, or
        // the lines would point one segment too far.
        truth += truth_lines(kept, written);
        written += static_cast<long long>(keep);
    }
    write_text(name + ".truth.tsv", truth);
}

}  // namespace

// Plans the corpus, writes the sample files, then the game files, then the summary, and last the
// big files. The streams are split off one after another, so the order of these steps is part of
// what a seed gives.
int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: bench_find_corpus SEED FILE_COUNT DIRECTORY [MIB...]\n");
        return 2;
    }
    const std::uint64_t seed = std::strtoull(argv[1], nullptr, 10);
    // atoi gives 0 for text that is no number, which the check below refuses.
    const int file_count = std::atoi(argv[2]);
    const std::string directory = argv[3];
    if (file_count < 1) fail("FILE_COUNT must be at least 1");

    RandomStream random(seed);
    const Sources sources = write_sources(directory);
    // Declared before plans, so it is destroyed after them; the big files still use its pictures.
    Pool pool;
    const std::vector<GamePlan> plans =
        plan_corpus(file_count, random, sources, directory + "/scratch.ppm", pool);
    // No picture is made after plan_corpus, so the scratch file has done its work.
    std::remove((directory + "/scratch.ppm").c_str());

    // The sample files as the build writes them.
    std::string listing;
    std::size_t total_bytes = 0;
    const std::vector<std::uint8_t> sample_file = sample::make_sample_file();
    const std::vector<std::uint8_t> direct_file = sample::make_direct_file();
    if (!write_file(directory + "/SAMPLE.DAT", sample_file.data(), sample_file.size()) ||
        !write_file(directory + "/DIRECT.DAT", direct_file.data(), direct_file.size())) {
        fail("cannot write the sample files into " + directory);
    }
    // The place and size come from the layout constants, not from a search of the bytes.
    write_text(directory + "/SAMPLE.truth.tsv",
               truth_lines({{PictureKind::indexed, sample_palette_location, sample_picture_header,
                             sample_picture_width_px, sample_picture_height_px}}));
    write_text(directory + "/DIRECT.truth.tsv",
               truth_lines({{PictureKind::direct, 0, 0, direct_picture_width_px,
                             direct_picture_height_px}}));
    total_bytes += sample_file.size() + direct_file.size();
    listing +=
        "SAMPLE.DAT and DIRECT.DAT: the sample files, as samples/sample_layout.h lays them out\n\n";

    for (std::size_t f = 0; f < plans.size(); ++f) {
        RandomStream file_random = random.split();
        const GameFile file = make_game_file(plans[f], file_random);
        const std::string name = "GAME" + file_number(static_cast<int>(f + 1));
        if (!write_file(directory + "/" + name + ".DAT", file.bytes.data(), file.bytes.size())) {
            fail("cannot write " + name + ".DAT");
        }
        write_text(directory + "/" + name + ".truth.tsv", truth_lines(file.truth));
        listing +=
            name + ".DAT, " + std::to_string(file.bytes.size()) + " bytes:\n" + file.listing + "\n";
        total_bytes += file.bytes.size();
    }
    // Waits for the loop because it reports the total size. The big files are not in that total.
    const std::string makeup = makeup_of(plans, total_bytes);
    std::fputs(makeup.c_str(), stdout);
    write_text(directory + "/CORPUS.txt", makeup + "\n" + listing);

    // Sizes are checked one at a time, so a bad one stops the run after the files before it have
    // been written.
    for (int i = 4; i < argc; ++i) {
        const int mib = std::atoi(argv[i]);
        if (mib < 1) fail(std::string("not a size in MiB: ") + argv[i]);
        write_big_file(directory, mib, plans, random.split());
    }
    return 0;
}
