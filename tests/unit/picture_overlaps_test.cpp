#include "zorvanik-find/picture_overlaps.h"

#include <gtest/gtest.h>

#include <string>

#include "support/game_file.h"
#include "zorvanik-find/listing.h"

namespace {

using namespace game_file;

constexpr int smallest_height = 4;
constexpr int smallest_pixels = 256;

std::string listing_of(const std::vector<Candidate>& found) {
    std::string text;
    for (const Candidate& candidate : found) text += tsv_line(candidate);
    return text;
}

Candidate indexed(std::int64_t palette_offset, std::int64_t header, int width, int height,
                  double score) {
    return {PictureKind::indexed, palette_offset, header, width, height, score};
}

// A candidate inside a better one is the same bytes read another way; one
// that runs into a better one loses the rows they share; one left too
// small is dropped. (Bytes that the rules below need not read.)
TEST(PictureOverlaps, BetterCandidatesHideAndTrimOthers) {
    const std::vector<std::uint8_t> bytes(40000, 0);
    const std::vector<Candidate> ranked{
        indexed(0, 10000, 100, 50, 0.9),  // 10000 to 15000
        indexed(0, 11000, 50, 40, 0.8),   // inside it
        indexed(0, 14000, 200, 30, 0.7),  // its first 5 rows run into it
        indexed(0, 9000, 100, 12, 0.6),   // its last 2 rows run into it
        indexed(0, 9700, 100, 5, 0.5),    // only 2 rows left: too few
    };
    EXPECT_EQ(listing_of(one_line_a_picture(bytes, ranked, smallest_height, smallest_pixels)),
              listing_of({indexed(0, 10000, 100, 50, 0.9), indexed(0, 15000, 200, 25, 0.7),
                          indexed(0, 9000, 100, 10, 0.6)}));
}

// A candidate that holds a likely picture of another row length in its
// middle was read on across it from the data on either side, and is
// dropped; not when what it holds is unlikely, has its row length (read
// through another palette), or only overlaps its start.
TEST(PictureOverlaps, ACandidateReadAcrossALikelyPictureIsDropped) {
    const std::vector<std::uint8_t> bytes(40000, 0);
    const Candidate across = indexed(0, 11717, 22, 345, 0.45);  // 11717 to 19307
    struct Case {
        const char* what;
        Candidate better;
        bool dropped;
    };
    for (const Case& c : {Case{"likely, another width", indexed(0, 12644, 26, 79, 0.50), true},
                          Case{"unlikely", indexed(0, 12644, 26, 79, 0.20), false},
                          Case{"its row length", indexed(512, 12644, 22, 93, 0.50), false}}) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(listing_of(one_line_a_picture(bytes, {c.better, across}, smallest_height,
                                                smallest_pixels)),
                  c.dropped ? listing_of({c.better}) : listing_of({c.better, across}));
    }
    // At its start the better picture takes only the rows they share.
    const Candidate at_start = indexed(0, 11000, 26, 79, 0.50);  // 11000 to 13054
    EXPECT_EQ(
        listing_of(one_line_a_picture(bytes, {at_start, across}, smallest_height, smallest_pixels)),
        listing_of({at_start, indexed(0, 11717 + 61 * 22, 22, 284, 0.45)}));
}

// Colour words read on from a direct-colour picture back over an indexed
// one score as the direct-colour picture does: cut back to the rows before
// that picture, they hide no candidate, and the indexed picture they hold
// is listed; a candidate that loses only a few rows keeps its place.
TEST(PictureOverlaps, ACandidateCutShortHidesNone) {
    const std::vector<std::uint8_t> bytes(20000, 0);
    const Candidate direct{PictureKind::direct, -1, 3584, 95, 22, 0.52};  // 3584 to 7764
    const Candidate inside = indexed(55296, 512, 34, 61, 0.42);           // 512 to 2586
    struct Case {
        const char* what;
        Candidate words;
        std::vector<Candidate> kept;
    };
    const Candidate read_back{PictureKind::direct, -1, 220, 17, 190, 0.48};  // to 6680
    const Candidate run_into{PictureKind::direct, -1, 1500, 17, 63, 0.48};   // to 3642
    for (const Case& c : {Case{"most rows lost", read_back, {direct, inside}},
                          Case{"two rows lost",
                               run_into,
                               {direct, {PictureKind::direct, -1, 1500, 17, 61, 0.48}}}}) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(listing_of(one_line_a_picture(bytes, {direct, c.words, inside}, smallest_height,
                                                smallest_pixels)),
                  listing_of(c.kept));
    }
}

// A better candidate found from a window inside a picture is a piece of
// it: the whole, at the same width and palette and nearly as good, takes
// its place (its rows may start at another column); not when it scores
// clearly lower, nor through another palette (both are listed then: the
// piece holds too little of the whole to hide it).
TEST(PictureOverlaps, APieceGivesWayToItsWhole) {
    const std::vector<std::uint8_t> bytes(60000, 0);
    const Candidate piece = indexed(0, 20150, 336, 54, 0.80);
    struct Case {
        const char* what;
        Candidate whole;
        bool takes_its_place;
    };
    for (const Case& c : {Case{"nearly as good", indexed(0, 10000, 336, 120, 0.78), true},
                          Case{"clearly lower", indexed(0, 10000, 336, 120, 0.70), false},
                          Case{"another palette", indexed(512, 10000, 336, 120, 0.79), false}}) {
        SCOPED_TRACE(c.what);
        const std::vector<Candidate> kept =
            one_line_a_picture(bytes, {piece, c.whole}, smallest_height, smallest_pixels);
        EXPECT_EQ(listing_of(kept),
                  c.takes_its_place ? listing_of({c.whole}) : listing_of({piece, c.whole}));
    }
}

// A wide picture found grown past its last row into a narrower picture
// that follows it gives those rows up: the narrower picture's rows line up
// there far more clearly than the wide one's, read three rows at a time.
TEST(PictureOverlaps, APictureGrownIntoOneOfAnotherWidthGivesUpItsRows) {
    const Scene wide_scene = draw_scene(300, 30, 4);
    const Scene narrow_scene = draw_scene(100, 120, 8);
    const Palette wide_palette = palette_for(wide_scene, 256, 4);
    const Palette narrow_palette = palette_for(narrow_scene, 256, 8);
    Builder file;
    const std::int64_t wide_palette_offset = file.add_palette(wide_palette);
    const std::int64_t narrow_palette_offset = file.add_palette(narrow_palette);
    const std::int64_t wide = file.add_indexed(indexed_pixels(wide_scene, wide_palette, 256));
    const std::int64_t narrow = file.add_indexed(indexed_pixels(narrow_scene, narrow_palette, 256));
    const Candidate grown = indexed(wide_palette_offset, wide, 300, 50, 0.8);
    const Candidate follower = indexed(narrow_palette_offset, narrow, 100, 120, 0.6);
    EXPECT_EQ(listing_of(one_line_a_picture(file.bytes(), {grown, follower}, smallest_height,
                                            smallest_pixels)),
              listing_of({indexed(wide_palette_offset, wide, 300, 30, 0.8), follower}));
}

}  // namespace
