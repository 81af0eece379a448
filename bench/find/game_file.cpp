/*
 * Builds one game-like file in memory from a plan and records where its pictures and palettes
 * ended up. make_game_file first arranges a list of chunks, then adds the directory with blank
 * entries, then lays out the bytes and notes the offsets; the directory entries, listing and truth
 * are written from those offsets. Insertions shift the chunks behind them, so pictures and
 * palettes are found again by role, group and number, not by a remembered index. No chunk may be
 * added or moved once the layout starts.
 */
#include "bench/find/game_file.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>

namespace find_bench {
namespace {

// Decoy palettes have the filler role although they are named PAL, so a search for a group's
// palette cannot find one.
enum class ChunkRole { directory, filler, palette, picture, dimensions };

// source points to a picture owned by the caller, which has to stay alive until the file is made.
struct Chunk {
    ChunkRole role;
    std::string name;  // in the directory; empty for a chunk it does not list
    Bytes bytes;
    int picture = -1;                 // the picture's number in the file, for a picture
    int group = -1;                   // the group whose palette or picture this is
    const Picture* source = nullptr;  // for a picture
};

// pixels runs parallel to the group's pictures: pixels[p] belongs to pictures[p].
struct GroupPalette {
    std::vector<std::uint16_t> words;  // the used entries
    std::vector<Bytes> pixels;         // each picture's bytes through it
};

// Weighs red 2, green 4 and blue 1, so black gives 0 and white 7 x 31 = 217.
int brightness(std::uint16_t word) {
    return 2 * (word & 31) + 4 * ((word >> 5) & 31) + ((word >> 10) & 31);
}

// Collects the distinct words of the pictures in order of first use, sorts them if asked, then
// turns each pixel's word into its entry number. Pictures of one group share the result, so a
// colour has the same entry in each of them.
GroupPalette palette_of(const std::vector<const Picture*>& pictures, PaletteOrder order) {
    GroupPalette palette;
    // A lone picture with a palette of its own keeps its entries and their numbering; order has no
    // effect on it. In a larger group the palette is rebuilt from the words instead.
    if (pictures.size() == 1 && !pictures[0]->own_palette.empty()) {
        palette.words = pictures[0]->own_palette;
        palette.pixels.push_back(pictures[0]->own_entries);
        return palette;
    }
    for (const Picture* picture : pictures) {
        for (std::uint16_t word : picture->words) {
            if (std::find(palette.words.begin(), palette.words.end(), word) ==
                palette.words.end()) {
                palette.words.push_back(word);
            }
        }
    }
    // A pixel is one byte, so entry 255 is the last that can be named. A larger palette ends the
    // whole program.
    if (palette.words.size() > 256) {
        std::fprintf(stderr,
                     "a palette of %zu colours: quantise the pictures of a group to fewer\n",
                     palette.words.size());
        std::exit(1);
    }
    if (order == PaletteOrder::by_brightness) {
        // Equally bright colours keep their order of first use: red level 2 and green level 1 both
        // weigh 4.
        std::stable_sort(palette.words.begin(), palette.words.end(),
                         [](auto a, auto b) { return brightness(a) < brightness(b); });
    } else if (order == PaletteOrder::by_word) {
        std::sort(palette.words.begin(), palette.words.end());
    }
    // Built after the sorting, since the entry numbers are the final positions in words.
    std::map<std::uint16_t, std::uint8_t> entry_of;
    for (std::size_t i = 0; i < palette.words.size(); ++i) {
        entry_of[palette.words[i]] = static_cast<std::uint8_t>(i);
    }
    for (const Picture* picture : pictures) {
        Bytes pixels;
        pixels.reserve(picture->words.size());
        // The lookup finds an entry for each word, because the words were gathered from these same
        // pictures.
        for (std::uint16_t word : picture->words) pixels.push_back(entry_of[word]);
        palette.pixels.push_back(std::move(pixels));
    }
    return palette;
}

// Writes the used words, then the tail up to 256 entries. 16 colours take 512 bytes with a tail
// and 32 without one; a full palette has no tail.
Bytes palette_bytes(const std::vector<std::uint16_t>& words, PaletteTail tail,
                    RandomStream& random) {
    Bytes bytes;
    for (std::uint16_t word : words) append_number(bytes, word, 2, ByteOrder::big_endian);
    for (std::size_t i = words.size(); i < 256 && tail != PaletteTail::none; ++i) {
        const auto word = tail == PaletteTail::zero_words
                              ? std::uint16_t{0}
                              : static_cast<std::uint16_t>(random.next() & 0x7FFF);
        append_number(bytes, word, 2, ByteOrder::big_endian);
    }
    return bytes;
}

Bytes direct_bytes(const Picture& picture) {
    Bytes bytes;
    bytes.reserve(picture.words.size() * 2);
    for (std::uint16_t word : picture.words) append_number(bytes, word, 2, ByteOrder::big_endian);
    return bytes;
}

// Spreads sizes evenly on a logarithmic scale, so small chunks are as common as large ones. A draw
// of 0.5 gives the square root of 256 x 40000, which is 3200, and not the middle value of about
// 20000.
std::size_t filler_size(FillerKind kind, RandomStream& random) {
    const double low = kind == FillerKind::padding ? std::log(16.0) : std::log(256.0);
    const double high = kind == FillerKind::padding ? std::log(4096.0) : std::log(40000.0);
    return static_cast<std::size_t>(std::exp(low + (high - low) * random.unit()));
}

// In the order of FillerKind, like the weights. The empty name of the last one, padding, keeps it
// out of the directory.
constexpr std::array filler_names = {"TXT", "PAK", "SND", "WAV", "OFS", "PTS", "MAP", ""};
// How often each filler kind comes, in the order of FillerKind.
constexpr std::array filler_weights = {15, 20, 15, 10, 10, 8, 8, 6};

// Walks down the weights until the draw is used up. They sum to 92; a draw of 40 goes to 25, then
// 5, then -10, and so picks the third kind, sound_8bit.
FillerKind pick_filler(RandomStream& random) {
    int total = 0;
    for (int weight : filler_weights) total += weight;
    int pick = random.below(total);
    for (int kind = 0; kind < filler_kind_count; ++kind) {
        pick -= filler_weights[static_cast<std::size_t>(kind)];
        if (pick < 0) return static_cast<FillerKind>(kind);
    }
    return FillerKind::packed;
}

// The initialisers run in the order written. A size is drawn for a tile map too, though
// make_tile_map picks its own.
Chunk make_filler_chunk(RandomStream& random) {
    const FillerKind kind = pick_filler(random);
    return Chunk{.role = ChunkRole::filler,
                 .name = filler_names[static_cast<std::size_t>(kind)],
                 .bytes = make_filler(kind, filler_size(kind, random), random)};
}

// Returns the first match, or chunks.size() if there is none. A negative picture matches any
// number, as when looking for a group's palette. The callers use the result unchecked, so the
// chunk they ask for must already be in the list.
std::size_t index_of(const std::vector<Chunk>& chunks, ChunkRole role, int group,
                     int picture = -1) {
    for (std::size_t i = 0; i < chunks.size(); ++i) {
        if (chunks[i].role == role && chunks[i].group == group &&
            (picture < 0 || chunks[i].picture == picture)) {
            return i;
        }
    }
    return chunks.size();
}

// at may equal the size, which appends. Chunks from at onwards move up by one, so indexes held by
// the caller need adjusting.
void insert_at(std::vector<Chunk>& chunks, std::size_t at, Chunk chunk) {
    chunks.insert(chunks.begin() + static_cast<std::ptrdiff_t>(at), std::move(chunk));
}

// The directory: magic, version, count, then per listed chunk an 8-byte
// name, offset and size, and an end mark. Offsets are filled in once the
// layout is known.
constexpr std::array magics = {"GDAT", "PAK\x1a", "RES1", "LIB0", "ARCV", "DATA"};
// 8 bytes of name, 4 of offset and 4 of size.
constexpr std::size_t directory_entry_bytes = 16;

}  // namespace

// Needs at least one picture in each group, and one kind within a group, because the first picture
// decides whether the group is indexed. The random draws are part of the result: changing their
// number or order changes the file made from the same stream.
GameFile make_game_file(const GamePlan& plan, RandomStream& random) {
    std::vector<Chunk> body;
    for (int i = 0; i < plan.filler_count; ++i) body.push_back(make_filler_chunk(random));

    int picture_count = 0;
    std::vector<std::vector<int>> group_pictures(plan.groups.size());
    std::vector<GroupPalette> palettes(plan.groups.size());
    for (std::size_t g = 0; g < plan.groups.size(); ++g) {
        const PictureGroup& group = plan.groups[g];
        const int group_number = static_cast<int>(g);
        const bool indexed = group.pictures[0]->kind == PictureKind::indexed;
        // Made before the group's chunks, since their pixel bytes are entry numbers in the
        // finished palette.
        if (indexed) palettes[g] = palette_of(group.pictures, group.order);
        for (std::size_t p = 0; p < group.pictures.size(); ++p) {
            Chunk chunk{.role = ChunkRole::picture,
                        .name = indexed ? "PIC" : "RGB",
                        .bytes = indexed ? palettes[g].pixels[p] : direct_bytes(*group.pictures[p]),
                        .picture = picture_count,
                        .group = group_number,
                        .source = group.pictures[p]};
            // The pictures of one palette often lie together.
            std::size_t at =
                static_cast<std::size_t>(random.between(0, static_cast<long long>(body.size())));
            // Half the time a later picture goes right behind the one before it. Numbers are
            // consecutive within a group, so picture_count - 1 is that picture.
            if (p > 0 && random.percent(50)) {
                at = index_of(body, ChunkRole::picture, group_number, picture_count - 1) + 1;
            }
            insert_at(body, at, std::move(chunk));
            group_pictures[g].push_back(picture_count++);
        }
        if (!indexed) continue;

        Chunk palette{.role = ChunkRole::palette,
                      .name = "PAL",
                      .bytes = palette_bytes(palettes[g].words, group.tail, random),
                      .group = group_number};
        // The span of the group's pictures, measured once they are all in. The start values are
        // the opposite extremes, so the first picture found replaces both.
        std::size_t first = body.size(), last = 0;
        for (int picture : group_pictures[g]) {
            const std::size_t at = index_of(body, ChunkRole::picture, group_number, picture);
            first = std::min(first, at);
            last = std::max(last, at);
        }
        switch (group.place) {
            case PalettePlace::just_before:
                insert_at(body, first, std::move(palette));
                break;
            case PalettePlace::just_after:
                insert_at(body, last + 1, std::move(palette));
                break;
            case PalettePlace::far_before:
                // With nothing ahead of the pictures, a filler chunk is put there first so that
                // something can lie between; first then moves on by one.
                if (first == 0) {
                    insert_at(body, 0, make_filler_chunk(random));
                    ++first;
                }
                // Position first - 1 is the highest allowed. With first at 3, inserting at 2
                // leaves the old chunk 2 between palette and picture.
                insert_at(
                    body,
                    static_cast<std::size_t>(random.between(0, static_cast<long long>(first) - 1)),
                    std::move(palette));
                break;
            case PalettePlace::far_after:
                if (last + 1 == body.size()) body.push_back(make_filler_chunk(random));
                // last + 2 skips the chunk right after the pictures. With last at 5 and 6 chunks,
                // a filler is appended as chunk 6 and the palette goes to 7.
                insert_at(
                    body,
                    static_cast<std::size_t>(random.between(static_cast<long long>(last) + 2,
                                                            static_cast<long long>(body.size()))),
                    std::move(palette));
                break;
        }
    }

    // Palettes of nothing here.
    auto insert_anywhere = [&](Chunk chunk) {
        insert_at(body,
                  static_cast<std::size_t>(random.between(0, static_cast<long long>(body.size()))),
                  std::move(chunk));
    };
    // Listed in the directory like real palettes, but without a group, and with no line in the
    // truth.
    for (int i = 0; i < plan.decoy_palette_count; ++i) {
        const auto kind = static_cast<DecoyPalette>(random.below(decoy_palette_count));
        insert_anywhere(Chunk{
            .role = ChunkRole::filler, .name = "PAL", .bytes = make_decoy_palette(kind, random)});
    }
    for (const Picture* picture : plan.foreign_palettes) {
        // palette_of applies its limit of 256 colours here as well, so a foreign picture must be
        // within it.
        const GroupPalette palette = palette_of({picture}, PaletteOrder::first_seen);
        insert_anywhere(
            Chunk{.role = ChunkRole::filler,
                  .name = "PAL",
                  .bytes = palette_bytes(palette.words, PaletteTail::zero_words, random)});
    }

    // Some pictures come after their width and height.
    for (std::size_t i = 0; i < body.size(); ++i) {
        // The role is tested first, so only pictures use up a draw.
        if (body[i].role != ChunkRole::picture || !random.percent(35)) continue;
        Bytes size;
        const ByteOrder order =
            random.percent(50) ? ByteOrder::little_endian : ByteOrder::big_endian;
        append_number(size, static_cast<std::uint32_t>(body[i].source->width_px), 2, order);
        append_number(size, static_cast<std::uint32_t>(body[i].source->height_px), 2, order);
        insert_at(body, i,
                  Chunk{.role = ChunkRole::dimensions, .bytes = size, .group = body[i].group});
        // The picture has moved to i + 1. Without this step the loop would meet it again and could
        // give it a second size.
        ++i;
    }

    // The directory, unless this file has none.
    const ByteOrder order = random.percent(50) ? ByteOrder::little_endian : ByteOrder::big_endian;
    const bool has_directory = random.percent(85);
    std::size_t listed = 0;
    // Must use the same test as the loop that fills the entries, or the reserved room would not
    // match.
    for (const Chunk& chunk : body) listed += chunk.name.empty() ? 0 : 1;
    if (has_directory) {
        Bytes directory;
        // The magics are 4 characters long; with the version and count they make the 8 bytes that
        // the entry positions below rely on.
        append_text(directory, magics[static_cast<std::size_t>(random.below(magics.size()))]);
        append_number(directory, static_cast<std::uint32_t>(random.between(1, 5)), 2, order);
        append_number(directory, static_cast<std::uint32_t>(listed), 2, order);
        // Reserves zeroed entries, so the directory already has its final length when offsets are
        // worked out.
        directory.resize(directory.size() + listed * directory_entry_bytes, 0);
        append_number(directory, 0xFFFFFFFFu, 4, order);
        // Goes in front after the other chunks are settled, so it starts at offset 0.
        insert_at(body, 0, Chunk{.role = ChunkRole::directory, .bytes = std::move(directory)});
    }
    // 70% of files are unaligned; 16 and 512 share the rest evenly. With 1, the padding below
    // comes to 0.
    const std::size_t alignment = random.percent(30) ? (random.percent(50) ? 16 : 512) : 1;

    // Lay the chunks out. A picture never starts with the byte before it or
    // ends with the byte after it: else its true start or end could not be
    // told from the data, and a finder one byte off would be right.
    GameFile file;
    std::vector<std::size_t> offsets(body.size());
    ChunkRole last_role = ChunkRole::directory;
    auto append = [&](const Bytes& bytes, ChunkRole role) {
        // front() needs a byte to read. An empty chunk also leaves last_role as it was.
        if (bytes.empty()) return;
        const bool picture_edge = role == ChunkRole::picture || last_role == ChunkRole::picture;
        // The two touching bytes are equal here, so one changed byte between them differs from
        // both: 0 and 0 become 0, 0x5A, 0.
        if (!file.bytes.empty() && picture_edge && file.bytes.back() == bytes.front()) {
            file.bytes.push_back(static_cast<std::uint8_t>(bytes.front() ^ 0x5A));
        }
        file.bytes.insert(file.bytes.end(), bytes.begin(), bytes.end());
        last_role = role;
    };
    for (std::size_t i = 0; i < body.size(); ++i) {
        // A picture's width and height stay right before it.
        const std::size_t padding = (alignment - file.bytes.size() % alignment) % alignment;
        // For the first chunk the file is empty and padding is 0, so body[i - 1] is not read.
        if (padding > 0 && body[i - 1].role != ChunkRole::dimensions) {
            append(Bytes(padding, 0), ChunkRole::filler);
        }
        append(body[i].bytes, body[i].role);
        // Counted back from the end, because append may have put a separating byte before the
        // chunk.
        offsets[i] = file.bytes.size() - body[i].bytes.size();
    }

    if (has_directory) {
        std::size_t entry = 0;
        for (std::size_t i = 0; i < body.size(); ++i) {
            if (body[i].name.empty()) continue;
            Bytes bytes;
            // The number is the chunk's place in the body, so names are distinct but have gaps.
            // PIC12 is filled up to 8 bytes with NULs.
            std::string name = body[i].name + std::to_string(i);
            name.resize(8, '\0');
            append_text(bytes, name);
            append_number(bytes, static_cast<std::uint32_t>(offsets[i]), 4, order);
            append_number(bytes, static_cast<std::uint32_t>(body[i].bytes.size()), 4, order);
            // Overwrites the blank entry in place: entry 2 starts at 8 + 32 = 40. This works
            // because the directory is the first chunk.
            std::copy(bytes.begin(), bytes.end(),
                      file.bytes.begin() +
                          static_cast<std::ptrdiff_t>(8 + entry * directory_entry_bytes));
            ++entry;
        }
    }

    for (std::size_t i = 0; i < body.size(); ++i) {
        const Chunk& chunk = body[i];
        char line[160];
        std::snprintf(line, sizeof line, "%10zu %8zu %-10s", offsets[i], chunk.bytes.size(),
                      chunk.role == ChunkRole::directory    ? "directory"
                      : chunk.role == ChunkRole::dimensions ? "size"
                      : chunk.name.empty()                  ? "padding"
                                                            : chunk.name.c_str());
        file.listing += line;
        if (chunk.role == ChunkRole::picture || chunk.role == ChunkRole::palette) {
            // The other roles are kept out because fillers and the directory carry group -1, which
            // is no index.
            const PictureGroup& group = plan.groups[static_cast<std::size_t>(chunk.group)];
            file.listing += " group " + std::to_string(chunk.group);
            if (chunk.role == ChunkRole::picture) {
                const Picture& picture = *chunk.source;
                file.listing += ": " + std::to_string(picture.width_px) + "x" +
                                std::to_string(picture.height_px) + " from " + picture.description;
            } else {
                file.listing +=
                    ": " +
                    std::to_string(palettes[static_cast<std::size_t>(chunk.group)].words.size()) +
                    " colours, order " + std::to_string(static_cast<int>(group.order)) + ", tail " +
                    std::to_string(static_cast<int>(group.tail)) + ", place " +
                    std::to_string(static_cast<int>(group.place));
            }
        }
        file.listing += "\n";

        if (chunk.role != ChunkRole::picture) continue;
        const Picture& picture = *chunk.source;
        long long palette_location = 0;
        if (picture.kind == PictureKind::indexed) {
            // Searches by role and group, so decoys do not match. A palette at offset 100 is
            // reported as 101.
            palette_location =
                static_cast<long long>(offsets[index_of(body, ChunkRole::palette, chunk.group)]) +
                1;
        }
        // The loop follows the layout, which puts the truth in the order of the headers.
        file.truth.push_back(TruthLine{picture.kind, palette_location,
                                       static_cast<long long>(offsets[i]), picture.width_px,
                                       picture.height_px});
    }
    return file;
}

// offset is where the file's bytes start within a larger one. At 1000, a palette location of 101
// becomes 1101, while a direct picture keeps its dash.
std::string truth_lines(const std::vector<TruthLine>& truth, long long offset) {
    std::string text;
    for (const TruthLine& line : truth) {
        const bool indexed = line.kind == PictureKind::indexed;
        text +=
            indexed ? "indexed\t" + std::to_string(line.palette_location + offset) : "direct\t-";
        text += "\t" + std::to_string(line.header + offset) + "\t" + std::to_string(line.width_px) +
                "\t" + std::to_string(line.height_px) + "\n";
    }
    return text;
}

}  // namespace find_bench
