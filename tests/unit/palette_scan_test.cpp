#include "zorvanik-find/palette_scan.h"

#include <gtest/gtest.h>

#include <set>

#include "support/game_file.h"

namespace {

using namespace game_file;

std::vector<std::uint8_t> bytes_of(const std::vector<std::uint16_t>& words) {
    std::vector<std::uint8_t> bytes;
    for (std::uint16_t word : words) {
        bytes.push_back(static_cast<std::uint8_t>(word >> 8));
        bytes.push_back(static_cast<std::uint8_t>(word & 255));
    }
    return bytes;
}

double plausibility_of(const std::vector<std::uint8_t>& bytes, int entries) {
    return palette_plausibility(measure_palette(bytes, 0, entries));
}

// A real palette looks like one; text, zeros and the bytes of a picture of
// few colours do not, and a word with bit 15 set rules a palette out.
TEST(PaletteScan, PlausibilityOfPalettesAndOtherData) {
    const Scene scene = draw_scene(120, 80, 11);
    const Palette palette = palette_for(scene, 256, 11);
    const std::vector<std::uint8_t> real = bytes_of({palette.begin(), palette.end()});
    const Palette few = palette_for(scene, 16, 11);
    const std::vector<std::uint8_t> sixteen = bytes_of({few.begin(), few.end()});
    std::string words =
        "It was a dark and stormy night; the rain fell in torrents, except at occasional "
        "intervals, when it was checked by a violent gust of wind which swept up the streets. ";
    while (words.size() < 512) words += words;
    const std::vector<std::uint8_t> text(words.begin(), words.begin() + 512);
    const std::vector<std::uint8_t> zeros(512, 0);
    const std::vector<std::uint8_t> pixels = indexed_pixels(scene, palette_for(scene, 64, 11), 64);
    std::vector<std::uint8_t> flagged = real;
    flagged[200] |= 0x80;

    EXPECT_GT(plausibility_of(real, 256), 0.3);
    EXPECT_GT(plausibility_of(sixteen, 16), 0.15);
    EXPECT_LT(plausibility_of(text, 256), 0.05);
    EXPECT_LT(plausibility_of(zeros, 256), 0.05);
    EXPECT_LT(plausibility_of(pixels, 256), 0.1);
    EXPECT_EQ(plausibility_of(flagged, 256), 0.0);
}

// Whole palettes at odd and even offsets, one of 16 colours with 0 after
// them and one of 40 colours that other data follows: each is found where
// it starts, or (the words before it may look like colour words too) a few
// entries off, which the pairing with a picture settles; with the entries
// it fills.
TEST(PaletteScan, FindsPalettesWhereTheyStart) {
    const Scene scene = draw_scene(100, 60, 12);
    Builder file;
    file.add_noise(777, 1);
    const std::int64_t whole = file.add_palette(palette_for(scene, 256, 12));
    file.add_noise(1234, 2);
    const std::int64_t sixteen = file.add_palette(palette_for(scene, 16, 13));
    file.add_noise(1000, 3);
    const Palette forty = palette_for(scene, 40, 14);
    const std::int64_t short_one = file.size();
    file.add_bytes(bytes_of({forty.begin(), forty.begin() + 40}));
    file.add_noise(2000, 4);

    const std::vector<PaletteCandidate> found =
        find_palette_candidates(file.bytes(), 64, PassProgress({}, 0));
    struct Expected {
        std::int64_t offset;
        int entries;
    };
    for (const Expected& expected :
         {Expected{whole, 256}, Expected{sixteen, 16}, Expected{short_one, 40}}) {
        const auto at = std::find_if(found.begin(), found.end(), [&](const PaletteCandidate& c) {
            return std::abs(c.offset - expected.offset) <= 8 &&
                   (c.offset - expected.offset) % 2 == 0;
        });
        ASSERT_NE(at, found.end()) << "no candidate at " << expected.offset;
        // A word or two of what follows may have its top bit clear as well.
        EXPECT_GE(at->filled_entries, expected.entries) << expected.offset;
        EXPECT_LE(at->filled_entries, expected.entries + 3) << expected.offset;
    }
}

// A palette of few colours right after a picture of small indices, and
// one right before another, noise around them: the picture's bytes read as
// colour words too, so each palette lies at one end of a long run of them.
// Each is offered, starting where it does or a few entries before (the
// picture's first words need not repeat), with all its colours.
TEST(PaletteScan, FindsPalettesOfFewColoursBesidePicturesOfThem) {
    struct Case {
        int colours;
        bool before;
        std::uint32_t seed;
    };
    for (const Case& c :
         {Case{14, false, 31}, Case{24, false, 32}, Case{12, true, 33}, Case{40, true, 34}}) {
        SCOPED_TRACE(std::to_string(c.colours) + (c.before ? " before" : " after"));
        const Scene scene = draw_scene(36, 60, c.seed);
        const Palette palette = palette_for(scene, c.colours, c.seed);
        const std::vector<std::uint8_t> colours =
            bytes_of({palette.begin(), palette.begin() + c.colours});
        Builder file;
        file.add_noise(501, c.seed);
        // (A word with bit 15 set right before the palette that starts the run.)
        if (c.before) file.add_bytes({0xD3, 0x41});
        const std::int64_t first = file.size();
        if (c.before) file.add_bytes(colours);
        file.add_indexed(indexed_pixels(scene, palette, c.colours));
        const std::int64_t after = file.size();
        if (!c.before) file.add_bytes(colours);
        file.add_noise(700, c.seed + 1);
        const std::int64_t offset = c.before ? first : after;

        const std::vector<PaletteCandidate> found =
            find_palette_candidates(file.bytes(), 64, PassProgress({}, 0));
        const auto at = std::find_if(found.begin(), found.end(), [&](const PaletteCandidate& f) {
            return f.offset <= offset && offset - f.offset <= 8 && (offset - f.offset) % 2 == 0 &&
                   f.offset + 2 * f.filled_entries >= offset + 2 * c.colours;
        });
        EXPECT_NE(at, found.end()) << "no candidate at " << offset;
    }
}

// A long run of colour words (a direct-colour picture, palettes, text and
// a palette of 16 colours with its 0 rest, all with bit 15 clear), scanned
// whole: every candidate scores what its entries measure afresh, scores no
// less than the whole palettes at the 4 starts either side, and every
// start that scores highest among those (with no 0 rest to consider) is
// offered.
TEST(PaletteScan, OffersTheBestOfEachStretchOfALongRun) {
    const Scene scene = draw_scene(120, 80, 21);
    Builder file;
    file.add_noise(301, 22);
    const std::int64_t run = file.add_direct(direct_pixels(scene));
    file.add_palette(palette_for(scene, 256, 23));
    file.add_text(std::string(700, 'x') + "the palette follows");
    file.add_palette(palette_for(scene, 16, 24));
    file.add_direct(direct_pixels(draw_scene(50, 40, 25)));
    const std::int64_t run_end = file.size();
    // (High bytes with bit 15 set at both parities end the run.)
    file.add_bytes(std::vector<std::uint8_t>(600, 0xC1));
    const std::vector<std::uint8_t>& bytes = file.bytes();

    const std::vector<PaletteCandidate> found =
        find_palette_candidates(bytes, 1 << 20, PassProgress({}, 0));
    auto whole_score = [&](ByteOffset offset) {
        return palette_plausibility(measure_palette(bytes, offset, 256));
    };
    std::set<ByteOffset> offered;
    for (const PaletteCandidate& candidate : found) {
        EXPECT_TRUE(offered.insert(candidate.offset).second) << candidate.offset;
        EXPECT_EQ(candidate.plausibility, palette_plausibility(measure_palette(
                                              bytes, candidate.offset, candidate.filled_entries)))
            << candidate.offset;
        for (ByteOffset apart = 2; apart <= 8; apart += 2) {
            for (ByteOffset other : {candidate.offset - apart, candidate.offset + apart}) {
                if (other >= 0) {
                    EXPECT_LE(whole_score(other), candidate.plausibility) << other;
                }
            }
        }
    }
    int highest = 0;
    for (ByteOffset offset = run; offset + 512 <= run_end; offset += 2) {
        int zero = 0;
        for (ByteOffset at = offset; at < offset + 512; at += 2)
            zero += bytes[static_cast<std::size_t>(at)] == 0 &&
                    bytes[static_cast<std::size_t>(at + 1)] == 0;
        const double score = whole_score(offset);
        if (score <= 0.02 || zero >= 128) continue;
        bool best = true;
        for (ByteOffset apart = 2; apart <= 8; apart += 2)
            best =
                best && whole_score(offset - apart) < score && whole_score(offset + apart) < score;
        if (!best) continue;
        ++highest;
        EXPECT_TRUE(offered.count(offset)) << "not offered: " << offset;
    }
    // (The picture's words make many stretches that look like palettes.)
    EXPECT_GT(highest, 20);
}

// A palette of 16 colours, noise, a palette of 256 and zeros: words that
// repeat, words with top bits set, and a file's end read as 0 words.
std::vector<std::uint8_t> palettes_noise_and_zeros() {
    const Scene scene = draw_scene(60, 40, 5);
    Builder file;
    file.add_palette(palette_for(scene, 16, 5));
    file.add_noise(300, 6);
    file.add_palette(palette_for(scene, 256, 7));
    file.add_zeros(100);
    return file.bytes();
}

// Moved on from one offset to the next, the window measures what
// measure_palette does afresh: in steps of a word and of several, across a
// change of parity or of entries, and over the end of the file, where the
// words read as 0. The bytes repeat words, so that `distinct` counts leave.
TEST(PaletteScan, WindowMeasuresAsAfresh) {
    const std::vector<std::uint8_t> bytes = palettes_noise_and_zeros();
    const auto size = static_cast<ByteOffset>(bytes.size());
    struct Step {
        ByteOffset offset;
        int entries;
    };
    const std::vector<Step> steps = {
        {0, 64},           {2, 64},           {4, 64},        {10, 64},    {3, 64},
        {5, 64},           {5, 16},           {7, 16},        {200, 16},   {300, 256},
        {302, 256},        {700, 256},        {1400, 256},    {1402, 256}, {size - 300, 256},
        {size - 290, 256}, {size - 100, 256}, {size - 1, 256}};
    PaletteWindow window(bytes);
    for (const Step& step : steps) {
        const PaletteTraits moved = window.measure(step.offset, step.entries);
        const PaletteTraits fresh = measure_palette(bytes, step.offset, step.entries);
        const auto fields = [](const PaletteTraits& t) {
            return std::array{t.entries,   t.top_bit_set,  t.distinct, t.green_bit,
                              t.text_like, t.smooth_steps, t.dark};
        };
        EXPECT_EQ(fields(moved), fields(fresh)) << step.offset << " " << step.entries;
    }
}

// Measured along a stretch, each offset's traits are what measure_palette
// gives afresh: at either parity, for one entry, a few and a whole palette,
// over palettes, noise (top bits set) and zeros, and over the end of the
// file. Stretch after stretch, so that the distinct words' counts of one
// are gone before the next.
TEST(PaletteScan, MeasuredAlongAsAfresh) {
    const std::vector<std::uint8_t> bytes = palettes_noise_and_zeros();
    const auto size = static_cast<ByteOffset>(bytes.size());
    struct Stretch {
        ByteOffset first;
        std::size_t count;
        int entries;
    };
    const std::vector<Stretch> stretches = {
        {0, 200, 64},  {1, 150, 16},           {31, 3, 1},          {290, 400, 256},
        {291, 1, 256}, {size - 700, 200, 256}, {size - 40, 30, 16}, {size - 3, 1, 256},
    };
    std::vector<PaletteTraits> along;
    const auto fields = [](const PaletteTraits& t) {
        return std::array{t.entries,   t.top_bit_set,  t.distinct, t.green_bit,
                          t.text_like, t.smooth_steps, t.dark};
    };
    for (const Stretch& stretch : stretches) {
        measure_palettes_along(bytes, stretch.first, stretch.count, stretch.entries, along);
        ASSERT_EQ(along.size(), stretch.count);
        for (std::size_t k = 0; k < stretch.count; ++k) {
            const ByteOffset offset = stretch.first + 2 * static_cast<ByteOffset>(k);
            EXPECT_EQ(fields(along[k]), fields(measure_palette(bytes, offset, stretch.entries)))
                << offset << " " << stretch.entries;
        }
    }
}

}  // namespace
