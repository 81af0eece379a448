#include "zorvanik-find/listed_chunks.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

namespace {

// Where tables are looked for: the first and the last this many bytes.
constexpr ByteOffset zone_bytes = 64 * 1024;
constexpr int shortest_entry = 4;
constexpr int longest_entry = 64;
constexpr int fewest_entries = 4;
// A table of offsets without sizes is taken only in the first or last
// this many bytes, and with at least this many entries.
constexpr ByteOffset table_zone_bytes = 4096;
constexpr int fewest_offsets_only = 6;
// Sizes leave at most this share of the bytes between the listed offsets
// unaccounted for.
constexpr double largest_slack_share = 0.5;
// Listed parts are at least this long.
constexpr ByteOffset smallest_part = 4;
// A table is taken when fewer than this many tables as long would be found
// by chance in the zones' bytes.
constexpr double chance_tables = 0.01;

std::uint32_t number_at(FileBytes bytes, ByteOffset at, bool little) {
    const auto p = static_cast<std::size_t>(at);
    const std::uint32_t b0 = bytes[p], b1 = bytes[p + 1], b2 = bytes[p + 2], b3 = bytes[p + 3];
    return little ? b0 | b1 << 8 | b2 << 16 | b3 << 24 : b3 | b2 << 8 | b1 << 16 | b0 << 24;
}

// The fewest entries a table needs to be taken: a 32-bit number lies in a
// file of `size` bytes by chance with the chance `in_file`, a run of n
// that rise one in n! of those times. A table that gives sizes too (each
// no more than the gap to the next offset) is about that chance again an
// entry.
int fewest_entries_for(ByteOffset size, double starts, bool sized) {
    const double in_file = static_cast<double>(size) / 4294967296.0;
    const double per_entry = sized ? in_file * in_file : in_file;
    double chance = starts;
    for (int n = 1; n < 64; ++n) {
        chance *= per_entry / n;
        if (n >= fewest_entries && chance < chance_tables) return n;
    }
    return std::numeric_limits<int>::max();
}

struct Table {
    ByteOffset first;  // offset of entry 0's offset field
    int stride;
    bool little;
    int count;
    int size_field = 0;   // distance of the size field from the offset field; 0 for none
    double slack = 0;     // bytes between the parts' ends and the next parts' starts, summed
    ByteOffset span = 0;  // from the first part's start to the last one's
    ByteOffset end() const { return first + static_cast<ByteOffset>(count) * stride; }
};

// The field beside a table's offsets that holds each part's size, as its
// distance from the offset field, and the bytes between each part's end and
// the next one's start, summed: the field that leaves the fewest.
void find_size_field(FileBytes bytes, Table& table) {
    const ByteOffset size = static_cast<ByteOffset>(bytes.size());
    int best = 0;
    double best_slack = std::numeric_limits<double>::max();
    for (int field = -(table.stride - 4); field <= table.stride - 4; ++field) {
        if (std::abs(field) < 4) continue;
        bool fits = true;
        double slack = 0;
        for (int i = 0; i < table.count && fits; ++i) {
            const ByteOffset entry = table.first + static_cast<ByteOffset>(i) * table.stride;
            if (entry + field < 0 || entry + field + 4 > size) {
                fits = false;
                break;
            }
            const ByteOffset offset = number_at(bytes, entry, table.little);
            const ByteOffset length = number_at(bytes, entry + field, table.little);
            const ByteOffset next =
                i + 1 < table.count ? number_at(bytes, entry + table.stride, table.little) : size;
            fits = length >= 1 && offset + length <= next;
            if (i + 1 < table.count) slack += static_cast<double>(next - offset - length);
        }
        // Sizes fill most of the gaps between the offsets (else they are
        // other small numbers, such as the digits of names).
        const double span =
            static_cast<double>(number_at(bytes, table.end() - table.stride, table.little) -
                                number_at(bytes, table.first, table.little));
        if (fits && slack < best_slack && slack <= largest_slack_share * span) {
            best_slack = slack;
            best = field;
        }
    }
    table.size_field = best;
    table.slack = best_slack;
}

// Whether a field between a table's offsets rises with them, lying between
// each offset and the next: then the entries are every few numbers of a
// longer list of rising offsets (of the frames of a sound, say), whose
// parts are a few bytes each, and no directory. (Unless each such number
// lies a few bytes before the next offset: that is where each part ends,
// before the padding that aligns the next.)
bool rises_between_entries(FileBytes bytes, const Table& table) {
    constexpr std::uint32_t padding = 16;
    for (int field = 4; field < table.stride; field += 4) {
        bool between = true;
        bool ends = true;
        for (int i = 0; i + 1 < table.count && between; ++i) {
            const ByteOffset entry = table.first + static_cast<ByteOffset>(i) * table.stride;
            const std::uint32_t offset = number_at(bytes, entry, table.little);
            const std::uint32_t value = number_at(bytes, entry + field, table.little);
            const std::uint32_t next = number_at(bytes, entry + table.stride, table.little);
            between = offset < value && value < next;
            ends = ends && next - value <= padding;
        }
        if (between && !ends) return true;
    }
    return false;
}

// Whether a table of offsets alone leaves most of the file after its last
// part unlisted: the last part, which runs to the end of the file, would be
// many times longer than any other. A directory lists the file's parts up
// to its end; a table of offsets of the frames of one part need not.
bool stops_short(FileBytes bytes, const Table& table) {
    constexpr ByteOffset longest_last_part = 4;  // times the longest other
    ByteOffset longest = 0;
    for (int i = 0; i + 1 < table.count; ++i) {
        const ByteOffset entry = table.first + static_cast<ByteOffset>(i) * table.stride;
        longest =
            std::max<ByteOffset>(longest, number_at(bytes, entry + table.stride, table.little) -
                                              number_at(bytes, entry, table.little));
    }
    const ByteOffset last = number_at(bytes, table.end() - table.stride, table.little);
    return static_cast<ByteOffset>(bytes.size()) - last > longest_last_part * longest;
}

// The 32-bit numbers at every byte of [from, to) in one byte order, read
// once for all the entry lengths, and the bytes whose number could be an
// offset into the file, in order.
struct ZoneNumbers {
    std::vector<std::uint32_t> values;
    std::vector<ByteOffset> listed;
};

ZoneNumbers numbers_in(FileBytes bytes, ByteOffset from, ByteOffset to, bool little) {
    const ByteOffset size = static_cast<ByteOffset>(bytes.size());
    ZoneNumbers numbers;
    numbers.values.resize(static_cast<std::size_t>(std::max<ByteOffset>(0, to - from)));
    for (ByteOffset at = from; at < to; ++at) {
        const std::uint32_t value = number_at(bytes, at, little);
        numbers.values[static_cast<std::size_t>(at - from)] = value;
        if (value >= 1 && value < size) numbers.listed.push_back(at);
    }
    return numbers;
}

// The tables whose offset fields lie in [from, to).
void tables_in(FileBytes bytes, ByteOffset from, ByteOffset to, double starts,
               std::vector<Table>& tables) {
    const ByteOffset size = static_cast<ByteOffset>(bytes.size());
    const int fewest_unsized = fewest_entries_for(size, starts, false);
    const int fewest_sized = fewest_entries_for(size, starts, true);
    to = std::min(to, size - 3);
    const std::array<ZoneNumbers, 2> zone{numbers_in(bytes, from, to, false),
                                          numbers_in(bytes, from, to, true)};
    for (int stride = shortest_entry; stride <= longest_entry; stride += 4) {
        for (bool little : {true, false}) {
            const std::vector<std::uint32_t>& values = zone[little ? 1 : 0].values;
            auto value_at = [&](ByteOffset at) -> ByteOffset {
                return values[static_cast<std::size_t>(at - from)];
            };
            auto listed = [&](ByteOffset at) {
                const ByteOffset value = value_at(at);
                return value >= 1 && value < size;
            };
            for (ByteOffset at : zone[little ? 1 : 0].listed) {
                // Only from a table's first entry: the one before it does
                // not rise into it.
                if (at - stride >= from && listed(at - stride) &&
                    value_at(at - stride) < value_at(at)) {
                    continue;
                }
                Table table{at, stride, little, 1};
                while (table.first + static_cast<ByteOffset>(table.count) * stride < to) {
                    const ByteOffset next =
                        table.first + static_cast<ByteOffset>(table.count) * stride;
                    if (!listed(next) || value_at(next) < value_at(next - stride) + smallest_part)
                        break;
                    ++table.count;
                }
                if (table.count < std::min(fewest_unsized, fewest_sized)) continue;
                // Its offsets point outside it (past its last offset, or
                // before its first).
                const ByteOffset last_field = table.end() - stride;
                const ByteOffset lowest = value_at(table.first);
                const ByteOffset highest = value_at(last_field);
                if (!(lowest >= last_field + 4 || highest < table.first)) continue;
                table.span = highest - lowest;
                find_size_field(bytes, table);
                if (table.size_field == 0) {
                    // Offsets alone only where directories lie, and more of them.
                    const bool placed =
                        table.first < table_zone_bytes || table.first >= size - table_zone_bytes;
                    if (!placed || table.count < std::max(fewest_unsized, fewest_offsets_only) ||
                        rises_between_entries(bytes, table) || stops_short(bytes, table))
                        continue;
                } else if (table.count < fewest_sized) {
                    continue;
                }
                tables.push_back(table);
            }
        }
    }
}

}  // namespace

std::vector<ListedChunk> find_listed_chunks(FileBytes bytes) {
    const ByteOffset size = static_cast<ByteOffset>(bytes.size());
    std::vector<ListedChunk> chunks;
    if (size < 4 * fewest_entries) return chunks;
    const ByteOffset head_end = std::min(size, zone_bytes);
    const ByteOffset tail_first = std::max(head_end, size - zone_bytes);
    // Each byte of the zones can start a table of each entry length and
    // byte order.
    const double starts = static_cast<double>(head_end + (size - tail_first)) *
                          ((longest_entry - shortest_entry) / 4 + 1) * 2;
    std::vector<Table> tables;
    tables_in(bytes, 0, head_end, starts, tables);
    tables_in(bytes, tail_first, size, starts, tables);
    // A table read at twice its entry length, or at another field of its
    // entries, is the table itself: of tables that overlap, one that gives
    // sizes (rising numbers alone are found in names and pixels too), then
    // the one with the most entries, then the one whose parts spread over
    // more of the file (numbers in the entries' names rise too, by little),
    // then the one whose sizes fill the gaps between its offsets best.
    std::stable_sort(tables.begin(), tables.end(), [](const Table& a, const Table& b) {
        const bool a_sized = a.size_field != 0;
        const bool b_sized = b.size_field != 0;
        if (a_sized != b_sized) return a_sized;
        if (a.count != b.count) return a.count > b.count;
        return a.span != b.span ? a.span > b.span : a.slack < b.slack;
    });
    // A table inside a part that a table of sizes lists is that part's own
    // data (an offset table of a sound, say), not another directory.
    std::vector<Table> kept;
    for (const Table& table : tables) {
        const bool overlapping = std::any_of(kept.begin(), kept.end(), [&](const Table& other) {
            return table.first < other.end() && other.first < table.end();
        });
        const bool inside_part =
            std::any_of(chunks.begin(), chunks.end(), [&](const ListedChunk& chunk) {
                return chunk.sized && chunk.first <= table.first && table.end() <= chunk.end;
            });
        if (overlapping || inside_part) continue;
        kept.push_back(table);
        for (int i = 0; i < table.count; ++i) {
            const ByteOffset entry = table.first + static_cast<ByteOffset>(i) * table.stride;
            ListedChunk chunk;
            chunk.first = number_at(bytes, entry, table.little);
            if (table.size_field != 0) {
                chunk.end = chunk.first + number_at(bytes, entry + table.size_field, table.little);
                chunk.sized = true;
            }
            chunks.push_back(chunk);
        }
    }

    // One entry a part, its size kept where a table gave one; the others
    // end where the next part starts.
    std::sort(chunks.begin(), chunks.end(), [](const ListedChunk& a, const ListedChunk& b) {
        return a.first != b.first ? a.first < b.first : a.sized > b.sized;
    });
    chunks.erase(
        std::unique(chunks.begin(), chunks.end(),
                    [](const ListedChunk& a, const ListedChunk& b) { return a.first == b.first; }),
        chunks.end());
    for (std::size_t k = 0; k < chunks.size(); ++k) {
        if (chunks[k].sized) continue;
        chunks[k].end = k + 1 < chunks.size() ? chunks[k + 1].first : size;
    }
    return chunks;
}

bool runs_across_listed_parts(const std::vector<ListedChunk>& chunks, ByteOffset first,
                              ByteOffset end) {
    ByteOffset most = 0;
    for (const ListedChunk& part : chunks)
        most = std::max(most, std::min(end, part.end) - std::max(first, part.first));
    if (2 * most >= end - first) return false;
    auto starts_at = [&](ByteOffset at) {
        return std::binary_search(
            chunks.begin(), chunks.end(), ListedChunk{at, at, false},
            [](const ListedChunk& a, const ListedChunk& b) { return a.first < b.first; });
    };
    return std::any_of(chunks.begin(), chunks.end(), [&](const ListedChunk& part) {
        return part.end > first && part.end < end && starts_at(part.end);
    });
}
