#include "zorvanik-find/listed_chunks.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace {

struct Entry {
    std::uint32_t offset;
    std::uint32_t size;
};

void put_number(std::vector<std::uint8_t>& bytes, std::size_t at, std::uint32_t value,
                bool little) {
    for (int k = 0; k < 4; ++k) {
        const int shift = little ? 8 * k : 8 * (3 - k);
        bytes[at + static_cast<std::size_t>(k)] = static_cast<std::uint8_t>(value >> shift);
    }
}

// A file of `size` noisy bytes with a directory at `at`: per entry an
// 8-byte name that counts up (as directories' names do, and whose numbers
// rise too), the offset and, when `sizes`, the size.
std::vector<std::uint8_t> file_with_directory(std::size_t size, std::size_t at,
                                              const std::vector<Entry>& entries, bool little,
                                              bool sizes) {
    std::mt19937 random(11);
    std::vector<std::uint8_t> bytes(size);
    for (std::uint8_t& byte : bytes) byte = static_cast<std::uint8_t>(random());
    const std::size_t stride = sizes ? 16 : 12;
    for (std::size_t k = 0; k < entries.size(); ++k) {
        const std::size_t entry = at + k * stride;
        std::string name = "PIC" + std::to_string(k + 1);
        name.resize(8, '\0');
        std::copy(name.begin(), name.end(), bytes.begin() + static_cast<std::ptrdiff_t>(entry));
        put_number(bytes, entry + 8, entries[k].offset, little);
        if (sizes) put_number(bytes, entry + 12, entries[k].size, little);
    }
    return bytes;
}

std::string listed(const std::vector<ListedChunk>& chunks) {
    std::string text;
    for (const ListedChunk& chunk : chunks) {
        text += std::to_string(chunk.first) + "-" + std::to_string(chunk.end) +
                (chunk.sized ? " " : "? ");
    }
    return text;
}

// Both byte orders, sizes or none, at the file's start and at its end: the
// parts as the table lists them; without sizes each ends where the next
// starts, the last at the file's end.
TEST(ListedChunks, TheTablesParts) {
    const std::vector<Entry> entries{{400, 512},    {912, 64000}, {64916, 300},
                                     {65300, 2000}, {67500, 500}, {68100, 900}};
    struct Case {
        std::size_t at;
        bool little;
        bool sizes;
        std::string expected;
    };
    const std::string sized = "400-912 912-64912 64916-65216 65300-67300 67500-68000 68100-69000 ";
    const std::string unsized =
        "400-912? 912-64916? 64916-65300? 65300-67500? 67500-68100? 68100-70000? ";
    for (const Case& c : {Case{8, true, true, sized}, Case{8, false, true, sized},
                          Case{8, false, false, unsized}, Case{69900 - 96, true, true, sized}}) {
        SCOPED_TRACE("at " + std::to_string(c.at) + (c.little ? " little" : " big") +
                     (c.sizes ? " with sizes" : ""));
        std::vector<std::uint8_t> bytes =
            file_with_directory(70000, c.at, entries, c.little, c.sizes);
        if (c.at > 1000) {
            // At the end, its parts lie before it.
            for (std::size_t k = 0; k < 4; ++k) bytes[c.at - 4 + k] = 0xFF;
        }
        EXPECT_EQ(listed(find_listed_chunks(bytes)), c.expected);
    }
}

// A table of offsets inside a part that the directory lists (the part's own
// data) lists nothing more.
TEST(ListedChunks, ATableInsideAListedPartIsThatPartsData) {
    const std::vector<Entry> entries{{400, 512},    {912, 64000}, {64916, 300},
                                     {65300, 2000}, {67500, 500}, {68100, 900}};
    std::vector<std::uint8_t> bytes = file_with_directory(70000, 8, entries, true, true);
    for (std::uint32_t k = 0; k < 8; ++k)
        put_number(bytes, 420 + 4 * std::size_t{k}, 5000 + 999 * k, true);
    EXPECT_EQ(listed(find_listed_chunks(bytes)),
              "400-912 912-64912 64916-65216 65300-67300 67500-68000 68100-69000 ");
}

// Rising numbers are not a directory by themselves: none in noise, none in
// a table of rising numbers among other data, and offsets without sizes
// only where a directory lies, at the start (the digits in the names of
// those at 20000 are no sizes: they fill little of the gaps).
TEST(ListedChunks, NoneInDataThatMerelyRises) {
    std::mt19937 random(5);
    std::vector<std::uint8_t> noise(200000);
    for (std::uint8_t& byte : noise) byte = static_cast<std::uint8_t>(random());
    EXPECT_EQ(listed(find_listed_chunks(noise)), "");

    std::vector<std::uint8_t> ramp(100000, 0);
    for (std::uint32_t k = 0; k < 4000; ++k)
        put_number(ramp, 8192 + 4 * std::size_t{k}, 10 + 40 * k, true);
    EXPECT_EQ(listed(find_listed_chunks(ramp)), "");

    const std::vector<Entry> entries{{400, 0},  {900, 0},  {1400, 0}, {1900, 0},
                                     {2400, 0}, {2900, 0}, {3400, 0}};
    EXPECT_EQ(listed(find_listed_chunks(file_with_directory(70000, 20000, entries, true, false))),
              "");
}

// A table of offsets of a part's frames at the start of a file is no
// directory: read at every fourth number when some of its steps are too
// small for parts, every number rises between its entries; and its
// offsets stop long before the file's end. Offsets that each come with the
// end of their part, a few bytes of padding before the next, are one.
TEST(ListedChunks, OffsetsOfFramesAreNoDirectory) {
    auto offsets_at_start = [](const std::vector<std::uint32_t>& offsets) {
        std::mt19937 random(3);
        std::vector<std::uint8_t> bytes(200000);
        for (std::uint8_t& byte : bytes) byte = static_cast<std::uint8_t>(random());
        for (std::size_t k = 0; k < offsets.size(); ++k)
            put_number(bytes, 16 + 4 * k, offsets[k], false);
        return bytes;
    };
    std::vector<std::uint32_t> small_steps;
    for (std::uint32_t k = 0, offset = 900; k < 40; ++k, offset += k % 5 == 0 ? 2 : 5000)
        small_steps.push_back(offset);
    EXPECT_EQ(listed(find_listed_chunks(offsets_at_start(small_steps))), "");

    std::vector<std::uint32_t> short_of_the_end;
    for (std::uint32_t k = 0; k < 30; ++k) short_of_the_end.push_back(900 + 1000 * k);
    EXPECT_EQ(listed(find_listed_chunks(offsets_at_start(short_of_the_end))), "");

    std::vector<std::uint32_t> starts_and_ends;
    for (std::uint32_t k = 0; k < 8; ++k) {
        starts_and_ends.push_back(1000 + 24000 * k);
        starts_and_ends.push_back(1000 + 24000 * k + 23997);
    }
    EXPECT_EQ(listed(find_listed_chunks(offsets_at_start(starts_and_ends))),
              "1000-25000? 25000-49000? 49000-73000? 73000-97000? 97000-121000? "
              "121000-145000? 145000-169000? 169000-200000? ");
}

// A stretch runs across listed parts when no part holds half of it and one
// part ends inside it where the next starts; parts found in a table by
// chance (overlapping, with gaps between) leave a picture alone.
TEST(ListedChunks, StretchesThatRunAcrossParts) {
    const std::vector<ListedChunk> tiled{{100, 600, true}, {600, 900, true}, {900, 1500, true}};
    const std::vector<ListedChunk> scattered{
        {100, 700, true}, {300, 1200, true}, {800, 1000, true}, {1300, 1400, true}};
    struct Case {
        const char* what;
        const std::vector<ListedChunk>& chunks;
        ByteOffset first;
        ByteOffset end;
        bool across;
    };
    for (const Case& c : {
             Case{"over three parts", tiled, 450, 1150, true},
             Case{"mostly in one", tiled, 150, 650, false},
             Case{"inside one", tiled, 950, 1400, false},
             Case{"parts with gaps between", scattered, 650, 1350, false},
         }) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(runs_across_listed_parts(c.chunks, c.first, c.end), c.across);
    }
}

}  // namespace
