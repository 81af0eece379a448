#pragma once

#include <cstdint>
#include <vector>

#include "zorvanik-find/candidate.h"
#include "zorvanik-find/colour_space.h"

// How natural a picture candidate looks: pixels side by side and one above
// the other are close in colour, much closer than pixels picked anywhere in
// the picture. Measured on a sample of pixel pairs, so that one picture can
// be tried through many palettes quickly.

struct PixelPair {
    std::uint16_t first;  // a palette index, or a colour word for a direct picture
    std::uint16_t second;
};

struct PixelPairs {
    std::vector<PixelPair> across;  // horizontal neighbours
    std::vector<PixelPair> down;    // vertical neighbours
    std::vector<PixelPair> random;  // two pixels anywhere in the picture
    // Palette entries that the picture needs: 16, 64 or 256, as few as
    // hold 99 in 100 of the indices seen (a few stray bytes at its edges
    // do not count).
    int entries_used = 256;
};

// Up to `count` pairs of each kind, picked the same way on every run.
PixelPairs sample_pixel_pairs(FileBytes bytes, const Candidate& picture, int count);

// Pairs as the fits through a palette add them up: of each kind the pairs
// of unlike values, each two indices (the low bytes of the values: what a
// palette is looked up by) once, in either order, with how often they are
// there. Equal values are the same colour through any palette, and a sample
// of a picture holds the same few pairs of indices again and again.
struct CountedPair {
    std::uint8_t first;
    std::uint8_t second;
    int count;
};

struct PairTally {
    struct Kind {
        std::vector<CountedPair> unlike;
        long unlike_count = 0;
        long all = 0;
    };
    Kind across;
    Kind down;
    Kind random;
};

// The tallies of the first counts[0], counts[1]... pairs of each kind of
// `pairs`, for counts from the smallest up.
std::vector<PairTally> tallies_of(const PixelPairs& pairs, const std::vector<int>& counts);

struct Fit {
    // 1 - (colour distance of unlike neighbours / that of unlike random
    // pairs): how well the colours match where the pixel values differ.
    // Through the wrong palette this is near 0.
    double natural = 0;
    // 1 - (colour distance one row apart / that of random pairs): how
    // clearly the rows line up at this width.
    double coherent = 0;
};

Fit fit_through_palette(const PixelPairs& pairs, const PackedPalette& palette);
// The same from a tally, for pairs fitted through many palettes.
Fit fit_through_palette(const PairTally& pairs, const PackedPalette& palette);
// The same with entry i at entry_zero[i * stride]: palettes that start a
// byte or two apart share most of a table of the file's words decoded once.
Fit fit_through_entries(const PairTally& pairs, const PackedColour* entry_zero, std::size_t stride);
Fit fit_direct(const PixelPairs& pairs);
