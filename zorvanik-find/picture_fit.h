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

// Up to `count` pairs of each kind, picked the same way on every run. They
// are kept for the same picture asked for again, until the next call.
const PixelPairs& sample_pixel_pairs(FileBytes bytes, const Candidate& picture, int count);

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
Fit fit_direct(const PixelPairs& pairs);

// Many palettes side by side, level by level: entry e of palette k has its
// red level at red[e * entry_step + k], and so green and blue. Palettes
// that start a byte or two apart share one row of the file's words decoded
// once (entry_step 2); others are laid out in rows of their own.
struct PaletteColumns {
    const std::uint8_t* red = nullptr;
    const std::uint8_t* green = nullptr;
    const std::uint8_t* blue = nullptr;
    std::size_t entry_step = 0;
    int count = 0;
};

// The most pairs of a kind that fit_through_columns takes at once: their
// distances add up in 16 bits.
constexpr long column_pairs_limit = 704;

// fit_through_palette for the palettes k of `columns` that `wanted` names,
// into fits[k] (the others are left 0): the distances through all of them
// at once, many a step.
void fit_through_columns(const PairTally& pairs, const PaletteColumns& columns,
                         const std::vector<std::size_t>& wanted, std::vector<Fit>& fits);
