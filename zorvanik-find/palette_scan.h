#pragma once

#include <vector>

#include "zorvanik-find/candidate.h"
#include "zorvanik-find/scan_progress.h"
#include "zorvanik-find/top_bit_map.h"

// Places in a file that look like a palette of 256 colour words (512 bytes,
// high byte first), judged by the words alone. Which of them a picture
// really uses is told later, by how the picture looks through each.

struct PaletteCandidate {
    ByteOffset offset = 0;
    // The entries that look like colours: 256; 16 or 64 when the rest are
    // 0; or as many as there are before other data begins (a top bit set).
    int filled_entries = 256;
    double plausibility = 0;  // 0 to 1
};

// The measures of the first `entries` words from `offset`, out of which the
// plausibility is made.
struct PaletteTraits {
    int entries = 0;
    int top_bit_set = 0;   // words with bit 15 set: none in a real palette
    int distinct = 0;      // different words
    int green_bit = 0;     // words whose low byte has bit 7 set (green bit 2): about half
    int text_like = 0;     // words whose two bytes are both printable ASCII
    int smooth_steps = 0;  // neighbouring entries whose colours differ little
    int dark = 0;          // entries at or near black
};

PaletteTraits measure_palette(FileBytes bytes, ByteOffset offset, int entries);

// measure_palette at offset after offset: when the last one measured lies a
// few words before, with as many entries, its measures are moved on by the
// words that leave and enter, not taken from all the entries again.
class PaletteWindow {
  public:
    explicit PaletteWindow(FileBytes bytes);
    PaletteTraits measure(ByteOffset offset, int entries);

  private:
    std::uint16_t word(ByteOffset offset, int entry) const;
    void move_on_one_word();

    FileBytes bytes_;
    ByteOffset offset_ = -1;
    PaletteTraits traits_;
    // How often each word is among the entries, for `distinct`.
    std::vector<std::uint16_t> counts_;
};

// measure_palette at each of `count` offsets two bytes apart from `first`
// (at least 0), into traits[k] for first + 2 k: the words' traits summed
// along the stretch once, each offset's the difference of two sums, and its
// different words counted as they slide along.
void measure_palettes_along(FileBytes bytes, ByteOffset first, std::size_t count, int entries,
                            std::vector<PaletteTraits>& traits);

// Whether the `entries` words from `offset` lie in the file and all have
// bit 15 clear.
bool top_bits_clear(FileBytes bytes, ByteOffset offset, int entries);

// 0 for anything with a top bit set; higher for many different colours,
// green bits that vary like a picture's and not like text, smooth runs and
// a black.
double palette_plausibility(const PaletteTraits& traits);

// Up to `limit` candidates, the most plausible first. Of a stretch of
// offsets that all look like palettes only the best within 8 bytes is
// kept: the offsets two bytes apart share 255 words.
std::vector<PaletteCandidate> find_palette_candidates(FileBytes bytes, int limit,
                                                      const PassProgress& progress);
// The same with the file's top bits mapped already.
std::vector<PaletteCandidate> find_palette_candidates(FileBytes bytes, const TopBitMap& top_bits,
                                                      int limit, const PassProgress& progress);
