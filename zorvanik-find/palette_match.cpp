#include "zorvanik-find/palette_match.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>

#include "zorvanik-find/colour_space.h"
#include "zorvanik-find/picks.h"

namespace {

// A picture may leave this many of its palette's last colours unused.
constexpr int unused_colours = 4;

constexpr int screen_pairs = 40;
constexpr int far_pair_count = 2048;
constexpr std::size_t finalists = 12;

struct IndexPair {
    std::uint8_t first;
    std::uint8_t second;
};

struct WeightedPair {
    IndexPair pair;
    double weight;
};

// What the palette choice needs of a picture's index bytes.
struct PictureIndices {
    std::array<double, 256> histogram{};
    double pixels = 0;
    std::vector<std::uint8_t> used;        // values the picture really uses
    std::vector<WeightedPair> neighbours;  // unlike neighbours, by how often
    double neighbour_total = 0;
    std::vector<IndexPair> screen_neighbours;
    std::vector<IndexPair> screen_random;
    std::vector<IndexPair> far_pairs;  // pixels anywhere, picked by how often each value is
    int reach = 0;
};

PictureIndices indices_of(FileBytes bytes, const Candidate& picture) {
    PictureIndices indices;
    const ByteOffset size = static_cast<ByteOffset>(bytes.size());
    const int width = picture.width_px;
    const ByteOffset end = std::min(picture.end(), size);
    const std::uint8_t* data = bytes.data();
    // Rows spread over the picture, some 32,000 pixels at most.
    const ByteOffset rows = (end - picture.header) / width;
    const ByteOffset row_step = std::max<ByteOffset>(1, rows * width / 32768);
    thread_local std::vector<std::uint32_t> pair_counts(65536, 0);
    std::vector<std::uint16_t> seen_pairs;
    auto count_pair = [&](std::uint8_t a, std::uint8_t b) {
        if (a == b) return;
        const auto key = static_cast<std::uint16_t>(std::min(a, b) << 8 | std::max(a, b));
        if (pair_counts[key]++ == 0) seen_pairs.push_back(key);
    };
    for (ByteOffset row = 0; row < rows; row += row_step) {
        const ByteOffset at = picture.header + row * width;
        for (int x = 0; x < width; ++x) {
            const std::uint8_t value = data[at + x];
            indices.histogram[value] += 1;
            if (x + 1 < width) count_pair(value, data[at + x + 1]);
            if (row + 1 < rows) count_pair(value, data[at + x + width]);
        }
    }
    for (double count : indices.histogram) indices.pixels += count;
    // A few stray bytes at an edge are no colours of it.
    const double least = std::max(2.0, indices.pixels / 4000.0);
    for (int value = 0; value < 256; ++value) {
        if (indices.histogram[static_cast<std::size_t>(value)] >= least)
            indices.used.push_back(static_cast<std::uint8_t>(value));
    }
    if (!indices.used.empty()) indices.reach = indices.used.back() + 1;
    for (std::uint16_t key : seen_pairs) {
        const auto first = static_cast<std::uint8_t>(key >> 8);
        const auto second = static_cast<std::uint8_t>(key & 255);
        const double weight = pair_counts[key];
        pair_counts[key] = 0;
        if (indices.histogram[first] < least || indices.histogram[second] < least) continue;
        indices.neighbours.push_back({{first, second}, weight});
        indices.neighbour_total += weight;
    }

    // Small samples for screening many palettes: neighbours by how often
    // they occur, random pairs by how often each value does.
    Picks picks(static_cast<std::uint64_t>(picture.header) * 2654435761u + width);
    // A weighted pick: the first entry whose running total of weights
    // passes a point picked along the whole (the weights are counts, so the
    // totals are exact).
    auto pick_by_weight = [&](const std::vector<double>& running, double total) {
        const double target = static_cast<double>(picks.below(1u << 30)) / (1u << 30) * total;
        const auto at = std::upper_bound(running.begin(), running.end(), target) - running.begin();
        return static_cast<std::size_t>(std::min<std::ptrdiff_t>(at, std::ssize(running) - 1));
    };
    if (!indices.neighbours.empty()) {
        std::vector<double> running;
        double sum = 0;
        for (const WeightedPair& pair : indices.neighbours) running.push_back(sum += pair.weight);
        for (int k = 0; k < screen_pairs; ++k) {
            const std::size_t chosen = pick_by_weight(running, indices.neighbour_total);
            indices.screen_neighbours.push_back(indices.neighbours[chosen].pair);
        }
    }
    double used_total = 0;
    for (std::uint8_t value : indices.used) used_total += indices.histogram[value];
    // Pairs of values as two pixels picked anywhere would give them.
    std::vector<double> running;
    double sum = 0;
    for (std::uint8_t value : indices.used) running.push_back(sum += indices.histogram[value]);
    auto pick_value = [&]() {
        const double target = static_cast<double>(picks.below(1u << 30)) / (1u << 30) * sum;
        const auto at = std::upper_bound(running.begin(), running.end(), target) - running.begin();
        return indices.used[static_cast<std::size_t>(
            std::min<std::ptrdiff_t>(at, std::ssize(indices.used) - 1))];
    };
    for (int k = 0; k < far_pair_count && indices.used.size() > 1; ++k) {
        const std::uint8_t a = pick_value();
        const std::uint8_t b = pick_value();
        if (a != b) indices.far_pairs.push_back({a, b});
    }
    for (int k = 0; k < screen_pairs && indices.used.size() > 1; ++k) {
        const std::uint8_t a = indices.used[pick_by_weight(running, used_total)];
        const std::uint8_t b = indices.used[pick_by_weight(running, used_total)];
        if (a != b) indices.screen_random.push_back({a, b});
    }
    return indices;
}

class Palette {
  public:
    Palette(FileBytes bytes, ByteOffset offset) : bytes_(bytes), offset_(offset) {}
    Levels operator[](std::uint8_t index) const { return levels_of_word(word(index)); }
    std::uint16_t word(std::uint8_t index) const {
        return word_at(bytes_, static_cast<std::size_t>(offset_) + 2 * std::size_t{index});
    }

  private:
    FileBytes bytes_;
    ByteOffset offset_;
};

// The screen of one palette, its entry i at entry_zero[2 * i]: words
// decoded once for every byte offset of a stretch serve all the palettes
// that start in it.
double screen_natural(const PictureIndices& indices, const Levels* entry_zero) {
    auto colour = [&](std::uint8_t index) { return entry_zero[2 * std::size_t{index}]; };
    long near = 0;
    for (const IndexPair& pair : indices.screen_neighbours)
        near += colour_distance(colour(pair.first), colour(pair.second));
    long far = 0;
    long same = 0;
    for (const IndexPair& pair : indices.screen_random) {
        const int distance = colour_distance(colour(pair.first), colour(pair.second));
        far += distance;
        same += distance == 0;
    }
    if (far == 0 || indices.screen_neighbours.empty()) return 0;
    const double near_mean =
        static_cast<double>(near) / static_cast<double>(indices.screen_neighbours.size());
    const auto pairs = static_cast<double>(indices.screen_random.size());
    const double far_mean = static_cast<double>(far) / pairs;
    // Two different entries of one colour are rare in a real palette.
    return 1.0 - near_mean / far_mean - 2.0 * static_cast<double>(same) / pairs;
}

PaletteMatch full_fit(const PictureIndices& indices, FileBytes bytes, ByteOffset offset) {
    PaletteMatch match;
    match.entries_used = indices.reach;
    // The entries it uses must lie in the file.
    if (offset < 0 || offset + 2 * static_cast<ByteOffset>(indices.reach) >
                          static_cast<ByteOffset>(bytes.size())) {
        return match;
    }
    match.offset = offset;
    const Palette palette(bytes, offset);
    std::array<Levels, 256> colours{};
    for (std::uint8_t value : indices.used) colours[value] = palette[value];
    double near = 0;
    for (const WeightedPair& pair : indices.neighbours)
        near += pair.weight * colour_distance(colours[pair.pair.first], colours[pair.pair.second]);
    double far = 0;
    for (const IndexPair& pair : indices.far_pairs)
        far += colour_distance(colours[pair.first], colours[pair.second]);
    const auto far_weight = static_cast<double>(indices.far_pairs.size());
    if (far > 0 && indices.neighbour_total > 0) {
        match.natural =
            std::clamp(1.0 - (near / indices.neighbour_total) / (far / far_weight), 0.0, 1.0);
    }
    std::vector<std::uint16_t> words;
    for (std::uint8_t value : indices.used) words.push_back(palette.word(value));
    std::sort(words.begin(), words.end());
    const auto distinct = std::unique(words.begin(), words.end()) - words.begin();
    if (!indices.used.empty()) {
        match.repeats =
            1.0 - static_cast<double>(distinct) / static_cast<double>(indices.used.size());
    }
    return match;
}

}  // namespace

struct PaletteJudge::Indices {
    PictureIndices values;
};

PaletteJudge::PaletteJudge(FileBytes bytes, const Candidate& picture)
    : bytes_(bytes),
      picture_(picture),
      indices_(std::make_unique<Indices>(Indices{indices_of(bytes, picture)})) {}

PaletteJudge::~PaletteJudge() = default;

PaletteMatch PaletteJudge::fit_at(ByteOffset offset) const {
    return full_fit(indices_->values, bytes_, offset);
}

PaletteMatch PaletteJudge::best_among(const TopBitMap& top_bits,
                                      std::vector<ByteOffset> places) const {
    const PictureIndices& indices = indices_->values;
    if (indices.used.size() < 2) return {};
    const int reach = indices.reach;
    const ByteOffset size = static_cast<ByteOffset>(bytes_.size());
    std::sort(places.begin(), places.end());
    places.erase(std::unique(places.begin(), places.end()), places.end());
    struct Screened {
        double value;
        ByteOffset offset;
    };
    std::vector<Screened> screened;
    std::vector<ByteOffset> usable;
    for (ByteOffset offset : places) {
        // Every entry up to the largest index used a colour word.
        const ByteOffset first_word = offset / 2;
        if (offset < 0 || offset + 2 * reach > size ||
            top_bits.next(static_cast<int>(offset & 1), first_word, first_word + reach, true) <
                first_word + reach) {
            continue;
        }
        // A palette is no part of its own picture.
        if (offset < picture_.end() && offset + 2 * reach > picture_.header) continue;
        usable.push_back(offset);
    }
    // The words of each stretch of nearby places decoded once.
    std::vector<Levels> words;
    const ByteOffset span = 2 * static_cast<ByteOffset>(reach);
    for (std::size_t from = 0; from < usable.size();) {
        std::size_t to = from + 1;
        while (to < usable.size() && usable[to] - usable[to - 1] <= span) ++to;
        const ByteOffset low = usable[from];
        const ByteOffset high = std::min(size - 1, usable[to - 1] + span);
        words.assign(static_cast<std::size_t>(high - low) + 1, Levels{});
        for (ByteOffset at = low; at < high; ++at) {
            words[static_cast<std::size_t>(at - low)] =
                levels_of_word(word_at(bytes_, static_cast<std::size_t>(at)));
        }
        for (std::size_t k = from; k < to; ++k) {
            const ByteOffset offset = usable[k];
            screened.push_back(
                {screen_natural(indices, &words[static_cast<std::size_t>(offset - low)]), offset});
        }
        from = to;
    }
    if (screened.empty()) return {};
    const std::size_t kept = std::min(finalists, screened.size());
    std::partial_sort(screened.begin(), screened.begin() + static_cast<std::ptrdiff_t>(kept),
                      screened.end(),
                      [](const Screened& a, const Screened& b) { return a.value > b.value; });
    PaletteMatch best;
    for (std::size_t k = 0; k < kept; ++k) {
        const PaletteMatch match = full_fit(indices, bytes_, screened[k].offset);
        if (best.offset < 0 || match.value() > best.value()) best = match;
    }
    return best;
}

bool palette_ends_with_range(FileBytes bytes, const std::vector<ListedChunk>& chunks,
                             ByteOffset offset, int entries_used) {
    const ByteOffset size = static_cast<ByteOffset>(bytes.size());
    const ByteOffset range_end = offset + 2 * static_cast<ByteOffset>(entries_used);
    if (entries_used >= 256 || range_end > size) return false;
    if (word_at(bytes, static_cast<std::size_t>(range_end - 2)) == 0) return false;
    const ByteOffset palette_end = offset + 512;
    for (int unused = 0; unused <= unused_colours && entries_used + unused <= 256; ++unused) {
        const ByteOffset colours_end = range_end + 2 * unused;
        if (colours_end >= size) return true;
        const bool part_ends =
            std::any_of(chunks.begin(), chunks.end(),
                        [&](const ListedChunk& chunk) { return chunk.end == colours_end; });
        if (part_ends) return true;
        const ByteOffset rest_end = std::min({size, palette_end, colours_end + 16});
        bool none = true;
        for (ByteOffset at = colours_end; at + 1 < rest_end && none; at += 2)
            none = word_at(bytes, static_cast<std::size_t>(at)) == 0;
        if (none) return true;
    }
    return false;
}
