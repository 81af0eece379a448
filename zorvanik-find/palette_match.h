#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "zorvanik-find/candidate.h"
#include "zorvanik-find/listed_chunks.h"
#include "zorvanik-find/top_bit_map.h"

// Which palette in the file an indexed picture is drawn through. A palette
// can hold the picture only where every entry up to the largest index the
// picture uses is a colour word with bit 15 clear; among those places the
// one through which the picture looks most natural (pixels side by side
// and one above the other close in colour, much closer than pixels picked
// anywhere in it) wins, less a share for entries that repeat a colour.

struct PaletteMatch {
    ByteOffset offset = -1;  // of entry 0's high byte; -1 when none can hold the picture
    double natural = 0;      // 0 to 1: how natural the picture looks through it
    double repeats = 0;      // share of the used entries whose colour another used entry has
    int entries_used = 0;    // one more than the largest index the picture uses
    double value() const { return natural - repeats; }
};

// How a picture looks through palettes: its index values and neighbouring
// pixels counted once, for trying many palettes on it.
class PaletteJudge {
  public:
    // `picture`'s header, width and height (its palette offset is ignored).
    PaletteJudge(FileBytes bytes, const Candidate& picture);
    ~PaletteJudge();
    PaletteJudge(const PaletteJudge&) = delete;
    PaletteJudge& operator=(const PaletteJudge&) = delete;

    // How natural the picture looks through the palette at `offset`,
    // measured on all its neighbouring pixels; offset -1 when the entries
    // it uses do not all lie in the file.
    PaletteMatch fit_at(ByteOffset offset) const;

    // fit_at, or none when `loses` says so of the match the fit comes to
    // at most: a bound on it, the same but for a natural of at least the
    // fit's own. (`loses` is to be false of a match whenever it is of one
    // that looks more natural.) Measured only as far as that is not told.
    std::optional<PaletteMatch> fit_unless(
        ByteOffset offset, const std::function<bool(const PaletteMatch&)>& loses) const;

    // One more than the largest index the picture uses, a few stray bytes
    // aside.
    int entries_used() const;

    // The share of the picture's pixels whose index is `entry` or more.
    double share_from(int entry) const;

    // The best palette among `places` (offsets of entry 0): of those whose
    // words can hold the picture, the few through which a small sample of
    // its pixels looks most natural are measured on all of them. (Places
    // in file order are taken as they are; others are sorted first.)
    PaletteMatch best_among(const TopBitMap& top_bits, std::vector<ByteOffset> places) const;

    // Of those of `places` whose words can hold the picture, the one
    // through which the small sample of its pixels looks most natural; -1
    // when none can.
    ByteOffset likeliest_among(const TopBitMap& top_bits, std::vector<ByteOffset> places) const;

  private:
    struct Screened {
        double value;
        ByteOffset offset;
    };
    // The places that can hold the picture, each once, with the small
    // sample's look through each.
    std::vector<Screened> screened_among(const TopBitMap& top_bits,
                                         std::vector<ByteOffset> places) const;

    std::optional<PaletteMatch> fit(ByteOffset offset,
                                    const std::function<bool(const PaletteMatch&)>* loses) const;

    struct Indices;
    FileBytes bytes_;
    Candidate picture_;
    std::unique_ptr<Indices> indices_;
};

// Whether the palette at `offset` ends where a picture's range of indices
// does: its last used entry is a colour, and the words after it, or after
// up to 16 more colours that the picture happens not to use, are none (0
// words, the unused rest of a palette of fewer colours), or the word after
// it or after up to 4 more is no colour (bit 15 set: other data follows),
// or the part of `chunks` (in file order) that the palette starts ends
// there, or the file does. A palette of about as many
// colours as the picture uses is likelier its own than one that goes on (a
// longer ramp, or the same palette read a few entries on, whose last
// entries are that 0 rest).
bool palette_ends_with_range(FileBytes bytes, const std::vector<ListedChunk>& chunks,
                             ByteOffset offset, int entries_used);
