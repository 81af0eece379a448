#include "zorvanik-find/period_scan.h"

#include <gtest/gtest.h>

#include <array>
#include <random>
#include <string>

#include "support/game_file.h"
#include "zorvanik-find/colour_space.h"
#include "zorvanik-find/picture_bounds.h"

namespace {

using namespace game_file;

struct Placed {
    std::vector<std::uint8_t> bytes;
    std::int64_t header;
    Palette palette;
};

Placed picture_among_noise(int width_px, int height_px, std::uint32_t seed) {
    const Scene scene = draw_scene(width_px, height_px, seed);
    const Palette palette = palette_for(scene, 256, seed);
    Builder file;
    file.add_noise(1500 + static_cast<int>(seed), seed);
    const std::int64_t header = file.add_indexed(indexed_pixels(scene, palette, 256));
    file.add_noise(3000, seed + 1);
    return {file.bytes(), header, palette};
}

// The width of a picture is the period at which its rows repeat, odd widths
// and wide ones included: to a pixel or two here (the exact width comes from
// the length of its rows, below), and the coarse scan puts a region over it.
TEST(PeriodScan, WidthsOfPictures) {
    for (int width : {9, 77, 256, 333, 1000}) {
        SCOPED_TRACE(width);
        const int height = std::max(40, 20000 / width);
        const Placed placed = picture_among_noise(width, height, static_cast<std::uint32_t>(width));
        const std::int64_t end = placed.header + static_cast<std::int64_t>(width) * height;
        EXPECT_NEAR(best_period_over(placed.bytes, placed.header, end, Likeness::index, 8), width,
                    2);

        const std::vector<PeriodicRegion> regions =
            find_byte_periodic_regions(placed.bytes, PeriodScanSettings{}, PassProgress({}, 0));
        const bool covered =
            std::any_of(regions.begin(), regions.end(), [&](const PeriodicRegion& region) {
                return region.first >= placed.header - 1024 && region.last <= end &&
                       std::abs(region.period_bytes - width) <= 2;
            });
        EXPECT_TRUE(covered);
    }
}

// Over a stretch shorter than the sample windows laid end to end the
// windows overlap and share most of the pixels that vote; the width comes
// out to a few pixels (a short stretch tells a slant less well), for
// pictures of 256 colours and of 16 (whose bytes count alike only when
// equal) and of colour words (0 colours here), with 4 windows and with 8,
// and at the very end of the file, where the windows reach fewer periods.
TEST(PeriodScan, WidthsOverShortStretches) {
    struct Case {
        int width;
        int colours;
        int samples;
        bool at_end;
    };
    for (const Case& c : {Case{77, 256, 8, false}, Case{333, 256, 8, false},
                          Case{150, 256, 4, false}, Case{120, 16, 8, false}, Case{30, 16, 4, false},
                          Case{200, 256, 8, true}, Case{45, 16, 8, true}, Case{90, 0, 8, false},
                          Case{120, 0, 4, false}, Case{100, 0, 8, true}}) {
        SCOPED_TRACE(testing::Message() << c.width << " px, " << c.colours << " colours, "
                                        << c.samples << " windows" << (c.at_end ? ", at end" : ""));
        const int height = std::max(40, 20000 / c.width);
        const auto seed = static_cast<std::uint32_t>(c.width + c.colours);
        const Scene scene = draw_scene(c.width, height, seed);
        const bool words = c.colours == 0;
        const int pixel_bytes = words ? 2 : 1;
        Builder file;
        file.add_noise(1500, seed);
        const std::int64_t header =
            words ? file.add_direct(direct_pixels(scene))
                  : file.add_indexed(
                        indexed_pixels(scene, palette_for(scene, c.colours, seed), c.colours));
        if (!c.at_end) file.add_noise(3000, seed + 1);
        const std::vector<std::uint8_t> bytes = file.bytes();
        const std::int64_t picture_end =
            header + static_cast<std::int64_t>(c.width) * height * pixel_bytes;
        // Inside the picture, and somewhat shorter than the windows end to end.
        const std::int64_t length = c.samples * 250 * pixel_bytes;
        const std::int64_t first =
            c.at_end ? picture_end - length : header + 2 * c.width * pixel_bytes;
        EXPECT_NEAR(best_period_over(bytes, first, first + length,
                                     words ? Likeness::colour : Likeness::index, c.samples),
                    c.width, 4);
    }
}

// From a stretch inside it, the picture's first pixel and its rows are found
// exactly, with noise on both sides.
TEST(PeriodScan, RowSpanOfAPicture) {
    {
        const Placed placed = picture_among_noise(77, 61, 5);
        const std::vector<std::uint8_t>& bytes = placed.bytes;
        auto colour = [&](std::int64_t at) {
            const std::uint16_t word = placed.palette[bytes[static_cast<std::size_t>(at)]];
            return Colour{word & 31, word >> 5 & 31, word >> 10 & 31};
        };
        auto alike = [&](std::int64_t a, std::int64_t b) {
            const Colour x = colour(a);
            const Colour y = colour(b);
            return std::abs(x.red - y.red) + std::abs(x.green - y.green) +
                       std::abs(x.blue - y.blue) <=
                   6;
        };
        auto same = [&](std::int64_t a, std::int64_t b) {
            return bytes[static_cast<std::size_t>(a)] == bytes[static_cast<std::size_t>(b)];
        };
        const RowRules rules{alike, same, [](std::int64_t) { return true; }};
        const RowSpan span = find_row_span(bytes, PixelGrid{0, 1, 77}, placed.header + 1000,
                                           placed.header + 2500, 1280, rules);
        EXPECT_EQ(span.header, placed.header);
        EXPECT_EQ(span.height_px, 61);
        EXPECT_EQ(span.end, placed.header + 77 * 61);
    }
}

// A picture's rows are not grown across a line of text, though rows of one
// value on the far side of it would line up with its own.
TEST(PeriodScan, RowsEndAtText) {
    constexpr int width = 60;
    std::vector<std::uint8_t> bytes(10 * width, 9);
    const std::string text = "Press the red button twice to open the door of the old mill.";
    bytes.insert(bytes.end(), text.begin(), text.begin() + width);
    const auto picture = static_cast<std::int64_t>(bytes.size());
    bytes.insert(bytes.end(), 20 * width, 9);
    auto same = [&](std::int64_t a, std::int64_t b) {
        return bytes[static_cast<std::size_t>(a)] == bytes[static_cast<std::size_t>(b)];
    };
    const RowRules rules{same, same, [](std::int64_t) { return true; }};
    const RowSpan span = find_row_span(bytes, PixelGrid{0, 1, width}, picture + 8 * width,
                                       picture + 12 * width, 4 * width, rules);
    EXPECT_EQ(span.header, picture);
}

// Rows around the stretch known are taken in while they line up, past a
// sharp edge (a row of other bytes) and a band of one colour across the
// picture, but not padding of one value before it nor a band followed by
// other data; whichever part the stretch lies in, and at either parity of
// rows from it.
TEST(PeriodScan, RowsGrownAroundTheStretch) {
    constexpr int width = 32;
    // A part of a file: rows of a smooth picture (each pixel one more than
    // the one above it), rows of noise, or rows of zeros.
    enum class Rows { picture, noise, zeros };
    struct Part {
        Rows kind;
        int rows;
    };
    const struct {
        std::vector<Part> parts;
        int stretch_row;  // where the stretch known to repeat starts, in rows from the top
        int header_row;   // where the picture is found to start, and its height
        int height;
    } cases[] = {
        {{{Rows::picture, 40}}, 10, 0, 40},
        {{{Rows::picture, 41}}, 21, 0, 41},
        {{{Rows::picture, 20}, {Rows::noise, 1}, {Rows::picture, 20}}, 28, 0, 41},
        {{{Rows::picture, 21}, {Rows::noise, 1}, {Rows::picture, 19}}, 2, 0, 41},
        {{{Rows::zeros, 3}, {Rows::picture, 40}}, 20, 3, 40},
        {{{Rows::zeros, 4}, {Rows::picture, 39}}, 21, 4, 39},
        {{{Rows::picture, 30}, {Rows::zeros, 3}, {Rows::picture, 20}}, 5, 0, 53},
        {{{Rows::picture, 29}, {Rows::zeros, 2}, {Rows::picture, 21}}, 6, 0, 52},
        {{{Rows::picture, 30}, {Rows::zeros, 3}}, 5, 0, 30},
        {{{Rows::picture, 31}, {Rows::zeros, 4}}, 6, 0, 31},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.parts.size() << " parts, stretch at row "
                                        << c.stretch_row << ", height " << c.height);
        Builder file;
        file.add_noise(1000, 3);
        const std::int64_t top = file.size();
        int picture_row = 0;
        for (const Part& part : c.parts) {
            std::vector<std::uint8_t> rows(static_cast<std::size_t>(part.rows) * width, 0);
            std::mt19937 random(static_cast<std::uint32_t>(picture_row));
            for (int y = 0; y < part.rows; ++y, picture_row += part.kind == Rows::zeros ? 0 : 1) {
                for (int x = 0; x < width; ++x) {
                    std::uint8_t& pixel = rows[static_cast<std::size_t>(y * width + x)];
                    if (part.kind == Rows::picture)
                        pixel = static_cast<std::uint8_t>(20 + x / 2 + picture_row);
                    if (part.kind == Rows::noise) pixel = static_cast<std::uint8_t>(random());
                }
            }
            file.add_bytes(rows);
        }
        file.add_noise(1000, 4);
        const std::vector<std::uint8_t>& bytes = file.bytes();
        auto value = [&](std::int64_t at) { return bytes[static_cast<std::size_t>(at)]; };
        auto alike = [&](std::int64_t a, std::int64_t b) {
            return std::abs(value(a) - value(b)) <= 2;
        };
        auto same = [&](std::int64_t a, std::int64_t b) { return value(a) == value(b); };
        const RowRules rules{alike, same, [](std::int64_t) { return true; }};
        const std::int64_t stretch = top + static_cast<std::int64_t>(c.stretch_row) * width;
        const RowSpan span =
            find_row_span(bytes, PixelGrid{0, 1, width}, stretch, stretch + 4 * width, 1280, rules);
        EXPECT_EQ(span.header, top + static_cast<std::int64_t>(c.header_row) * width);
        EXPECT_EQ(span.height_px, c.height);
    }
}

// Bytes before a picture that are alike the pixel a row below them at every
// fourth place (a palette's slowly changing low bytes, say) but unlike one
// another along the row line up with its first row by chance only: they
// are no rows of it, wherever the rows of the stretch known begin (the row
// just above the picture's first then holds some of its pixels).
TEST(PeriodScan, RowsOfWordsBeforeAPictureAreNoneOfIt) {
    constexpr int width = 32;
    for (int shift : {17, 9, 25}) {
        SCOPED_TRACE(shift);
        Builder file;
        file.add_noise(1000, 3);
        const std::int64_t words = file.size();
        file.add_noise(2 * width - shift, 4);
        const std::int64_t top = file.size();
        std::vector<std::uint8_t> rows(40 * width);
        for (int y = 0; y < 40; ++y) {
            for (int x = 0; x < width; ++x)
                rows[static_cast<std::size_t>(y * width + x)] =
                    static_cast<std::uint8_t>(20 + x / 2 + y);
        }
        file.add_bytes(rows);
        file.add_noise(1000, 5);
        std::vector<std::uint8_t> bytes = file.bytes();
        for (std::int64_t at = top - 1; at >= words; --at) {
            if (at % 4 == 0)
                bytes[static_cast<std::size_t>(at)] = bytes[static_cast<std::size_t>(at + width)];
        }
        auto value = [&](std::int64_t at) { return bytes[static_cast<std::size_t>(at)]; };
        auto alike = [&](std::int64_t a, std::int64_t b) {
            return std::abs(value(a) - value(b)) <= 2;
        };
        auto same = [&](std::int64_t a, std::int64_t b) { return value(a) == value(b); };
        const RowRules rules{alike, same, [](std::int64_t) { return true; }};
        const std::int64_t stretch = top - shift + 10 * width;
        const RowSpan span =
            find_row_span(bytes, PixelGrid{0, 1, width}, stretch, stretch + 4 * width, 1280, rules);
        EXPECT_EQ(span.header, top);
        EXPECT_EQ(span.height_px, 40);
    }
}

// A row with more than one pixel in 20 before the floor (the start of the
// listed part a picture is sought in) does not continue the picture; one
// with fewer does. Pixels of two bytes count as before the floor when their
// first byte is, a floor inside a pixel included.
TEST(PeriodScan, RowsAcrossTheFloor) {
    constexpr int width = 40;
    const std::vector<std::uint8_t> flat(4 * width * 2, 9);
    auto same = [&](std::int64_t a, std::int64_t b) {
        return flat[static_cast<std::size_t>(a)] == flat[static_cast<std::size_t>(b)];
    };
    const struct {
        int pixel_bytes;
        std::int64_t floor_past_row;  // bytes from the row's first pixel to the floor
        bool continues;
    } cases[] = {{1, -5, true}, {1, 0, true},  {1, 2, true},  {1, 3, false},
                 {2, 4, true},  {2, 5, false}, {2, 6, false}, {2, 80, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.pixel_bytes << " " << c.floor_past_row);
        const PixelGrid grid{1, c.pixel_bytes, width};
        const std::int64_t row = width;
        const std::int64_t row_start = grid.base + row * c.pixel_bytes;
        const RowRules rules{same, same, [](std::int64_t) { return true; },
                             row_start + c.floor_past_row};
        EXPECT_EQ(bounds_detail::row_continues(flat, grid, row, rules, 0.5), c.continues);
    }
}

// A row's rate counts the pixels whose pixel below lies outside the file,
// or that lie before it, as not alike: near the end, with two-byte pixels
// at an odd base, sampled every other pixel, and from before the file.
TEST(PeriodScan, RowRateAtTheFileEdges) {
    const struct {
        std::int64_t size;
        PixelGrid grid;
        std::int64_t row;
        double rate;
    } cases[] = {{25, {0, 1, 10}, 10, 0.5},  {50, {1, 2, 10}, 10, 0.4},  {300, {0, 1, 200}, 0, 0.5},
                 {100, {0, 1, 10}, -3, 0.7}, {100, {1, 2, 4}, -1, 0.75}, {10, {0, 1, 10}, 0, 0.0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.size << " " << c.grid.base << " " << c.row);
        const std::vector<std::uint8_t> flat(static_cast<std::size_t>(c.size), 3);
        auto always = [](std::int64_t, std::int64_t) { return true; };
        EXPECT_DOUBLE_EQ(bounds_detail::row_rate(flat, c.grid, c.row, always), c.rate);
    }
}

// Colour words alike at each period, counted over more words than a byte
// holds, in words that repeat every 37 but for a level now and then: as
// the words compared one by one give it (all of them, more than 255, at
// the rows' period and its multiples), and 0 for the periods that would
// read past the end.
TEST(PeriodScan, ColourWordsAlikeAtPeriods) {
    std::mt19937 random(11);
    std::array<std::uint16_t, 37> row{};
    for (std::uint16_t& word : row) word = static_cast<std::uint16_t>(random() & 0x7FFF);
    std::vector<std::uint8_t> bytes;
    for (int k = 0; k < 700; ++k) {
        auto word = row[static_cast<std::size_t>(k) % row.size()];
        if (random() % 4 == 0) word = static_cast<std::uint16_t>(word ^ 1 << (random() % 15));
        bytes.push_back(static_cast<std::uint8_t>(word >> 8));
        bytes.push_back(static_cast<std::uint8_t>(word & 255));
    }
    const std::int64_t first = 6;
    const int count = 300;
    std::vector<int> counts;
    count_alike_at_periods(bytes, first, count, Likeness::colour, 8, 500, counts);
    ASSERT_EQ(counts.size(), 501u);
    for (int period = 8; period <= 500; ++period) {
        int expected = 0;
        if (first + 2 * (count + period) <= std::ssize(bytes)) {
            for (int k = 0; k < count; ++k) {
                const auto at = static_cast<std::size_t>(first + 2 * k);
                const auto on = at + 2 * static_cast<std::size_t>(period);
                expected += word_distance(word_at(bytes, at), word_at(bytes, on)) <= 6;
            }
        }
        EXPECT_EQ(counts[static_cast<std::size_t>(period)], expected) << period;
    }
}

}  // namespace
