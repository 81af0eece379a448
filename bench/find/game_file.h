#pragma once

// One game-like data file: a magic and a directory, then pictures, their
// palettes and filler chunks in a random order, with the truth about where
// each picture and its palette lie.

#include <string>
#include <vector>

#include "bench/find/filler.h"
#include "bench/find/picture.h"
#include "bench/find/random_stream.h"

namespace find_bench {

// The order of a palette's entries: as the colours first appear in the
// picture, darkest first (so a black leads when there is one), or by the
// colour words' values.
enum class PaletteOrder { first_seen, by_brightness, by_word };
inline constexpr int palette_order_count = 3;

// What fills the 256-entry palette after the entries the pictures use:
// zero words, random words (colours of pictures not in this file), or
// nothing, so that the next chunk follows the used entries at once.
enum class PaletteTail { zero_words, random_words, none };
inline constexpr int palette_tail_count = 3;

// Where the palette lies: just before or after its pictures, or farther
// off with other chunks between.
enum class PalettePlace { just_before, just_after, far_before, far_after };
inline constexpr int palette_place_count = 4;

// The pictures drawn through one palette, or one direct-colour picture.
struct PictureGroup {
    std::vector<const Picture*> pictures;
    PaletteOrder order = PaletteOrder::first_seen;
    PaletteTail tail = PaletteTail::zero_words;
    PalettePlace place = PalettePlace::just_before;
};

struct GamePlan {
    std::vector<PictureGroup> groups;
    // Pictures that are not in the file but whose palettes are: decoys that
    // look just like the real thing.
    std::vector<const Picture*> foreign_palettes;
    int filler_count = 4;
    int decoy_palette_count = 1;
};

// One picture as the finder should report it. The palette location is the
// 1-based file position of entry 0's high byte (0 for a direct picture);
// the header is the 0-based offset of the first pixel.
struct TruthLine {
    PictureKind kind;
    long long palette_location;
    long long header;
    int width_px;
    int height_px;
};

struct GameFile {
    Bytes bytes;
    std::vector<TruthLine> truth;  // by header
    std::string listing;           // what lies where, one chunk a line
};

GameFile make_game_file(const GamePlan& plan, RandomStream& random);

// The truth as the finder's --tsv lines without the score:
// "indexed PALLOC HEADER WIDTH HEIGHT" or "direct - HEADER WIDTH HEIGHT".
std::string truth_lines(const std::vector<TruthLine>& truth, long long offset = 0);

}  // namespace find_bench
