/*
 * Tests set_apart_stretches in two ways: on small files built by hand with known answers, and on
 * random files against plain_spans_of, a slow and simple version of the same search. The add_
 * helpers append bytes to a file under construction, so the order of the calls sets the offsets
 * expected later. Both searches are reduced to lists of first and end offsets, which must agree in
 * order as well as in content.
 */
#include "zorvanik-find/set_apart_stretches.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;
using Spans = std::vector<std::pair<ByteOffset, ByteOffset>>;

// Data that uses every value, as packed or random data does.
void add_data(Bytes& bytes, std::size_t count, std::uint32_t seed) {
    // Values run from 64 to 255, so these bytes are never zero and never below any of the bounds
    // 16, 32 and 64: they end both a zero run and a run of small indices.
    std::mt19937 random(seed);
    for (std::size_t k = 0; k < count; ++k)
        bytes.push_back(static_cast<std::uint8_t>(64 + random() % 192));
}

void add_run(Bytes& bytes, std::size_t count, std::uint8_t value) {
    bytes.insert(bytes.end(), count, value);
}

// Small indices below `colours`, none of them zero.
void add_indices(Bytes& bytes, std::size_t count, int colours, std::uint32_t seed) {
    // With 15 colours the values are 1 to 14. `colours` must be at least 2, or the remainder below
    // divides by zero.
    std::mt19937 random(seed);
    for (std::size_t k = 0; k < count; ++k)
        bytes.push_back(
            static_cast<std::uint8_t>(1 + random() % static_cast<unsigned>(colours - 1)));
}

// The order of the stretches is kept as returned, so a comparison also fails when the right ones
// come out in another order.
Spans spans_of(const Bytes& bytes, std::size_t shortest = 1024, std::size_t longest = 1 << 20) {
    Spans spans;
    for (const ListedChunk& stretch : set_apart_stretches(bytes, shortest, longest)) {
        EXPECT_TRUE(stretch.set_apart);
        spans.emplace_back(stretch.first, stretch.end);
    }
    return spans;
}

// What the scan finds, byte by byte: the stretches between zero runs of
// `padding_bytes`, and the runs below each bound at most half zero.
Spans plain_spans_of(const Bytes& bytes, std::size_t shortest, std::size_t longest) {
    Spans found;
    auto offer = [&](std::size_t first, std::size_t end) {
        // Both limits are inclusive: a stretch of exactly `shortest` or `longest` bytes is kept.
        if (end - first >= shortest && end - first <= longest)
            found.emplace_back(static_cast<ByteOffset>(first), static_cast<ByteOffset>(end));
    };
    std::vector<std::pair<std::size_t, std::size_t>> padding;
    for (std::size_t at = 0; at < bytes.size();) {
        std::size_t end = at;
        while (end < bytes.size() && bytes[end] == 0) ++end;
        if (end - at >= padding_bytes) padding.emplace_back(at, end);
        // Steps one byte on where no run starts; without that the loop would never end.
        at = end == at ? at + 1 : end;
    }
    std::size_t after = 0;
    for (const auto& [first, end] : padding) {
        if (first > after) offer(after, first);
        after = end;
    }
    // A file without any padding is not offered as one whole stretch; the tail counts only after
    // at least one padding run.
    if (!padding.empty() && after < bytes.size()) offer(after, bytes.size());
    for (int bound : {16, 32, 64}) {
        std::vector<std::pair<std::size_t, std::size_t>> pieces;
        for (std::size_t at = 0; at < bytes.size();) {
            std::size_t end = at;
            while (end < bytes.size() && bytes[end] < bound) ++end;
            // (Cut at the padding inside.)
            std::size_t from = at;
            // Zeros are below every bound, so a padding run lies wholly inside a low run or wholly
            // outside it. Inside, it splits the run into the piece before it and whatever follows.
            for (const auto& [first, last] : padding) {
                if (first >= end || last <= from) continue;
                if (first > from) pieces.emplace_back(from, first);
                from = last;
            }
            if (end > from) pieces.emplace_back(from, end);
            at = end == at ? at + 1 : end;
        }
        for (const auto& [first, end] : pieces) {
            const auto zeros = std::count(bytes.begin() + static_cast<std::ptrdiff_t>(first),
                                          bytes.begin() + static_cast<std::ptrdiff_t>(end), 0);
            // Exactly half zeros still passes: 800 zeros in 2400 bytes give 1600 <= 2400.
            if (2 * static_cast<std::size_t>(zeros) <= end - first) offer(first, end);
        }
    }
    // Sorting comes before the merging below, so that of several nearly equal spans the one
    // starting first is kept.
    std::sort(found.begin(), found.end());
    Spans distinct;
    for (const auto& span : found) {
        // Different bounds can find the same stretch with its ends a few bytes apart. Spans whose
        // starts and ends both lie within 16 bytes of a kept one count as that one.
        bool seen = false;
        for (const auto& other : distinct)
            seen = seen || (std::abs(other.first - span.first) <= 16 &&
                            std::abs(other.second - span.second) <= 16);
        if (!seen) distinct.push_back(span);
    }
    return distinct;
}

// A picture between zero padding; one of few colours between data that
// uses every value, told by each bound once; zeros inside a picture's rows
// that are no padding; and runs too short to be looked at.
TEST(SetApartStretches, TellsStretchesByTheBytesAroundThem) {
    struct Case {
        std::string name;
        Bytes bytes;
        Spans stretches;
    };
    std::vector<Case> cases;
    {
        Case padded{"between padding", {}, {}};
        add_data(padded.bytes, 3000, 1);
        add_run(padded.bytes, 300, 0);
        add_data(padded.bytes, 2072, 2);
        add_run(padded.bytes, 488, 0);
        add_data(padded.bytes, 500, 3);
        // The second stretch starts after 3000 + 300 bytes and runs for 2072. The last 500 bytes
        // follow padding too, but are below the default shortest of 1024.
        padded.stretches = {{0, 3000}, {3300, 5372}};
        cases.push_back(padded);
    }
    {
        Case few{"few colours among other data", {}, {}};
        add_data(few.bytes, 4000, 4);
        add_indices(few.bytes, 2070, 15, 5);
        add_data(few.bytes, 4000, 6);
        // The indices stay below 15, so all three bounds find this same run, yet it must be listed
        // once.
        few.stretches = {{4000, 6070}};
        cases.push_back(few);
    }
    {
        Case black{"black pixels in rows", {}, {}};
        add_data(black.bytes, 2000, 7);
        for (int row = 0; row < 40; ++row) {
            add_indices(black.bytes, 40, 30, 8 + static_cast<std::uint32_t>(row));
            add_run(black.bytes, 20, 0);
        }
        add_data(black.bytes, 2000, 9);
        // Forty rows of 40 + 20 bytes make 2400, the last row's zeros included. Indices reach 29,
        // so the bound of 16 breaks the rows up and only 32 and 64 find the whole.
        black.stretches = {{2000, 4400}};
        cases.push_back(black);
    }
    {
        Case shorter{"too short", {}, {}};
        add_data(shorter.bytes, 2000, 10);
        add_indices(shorter.bytes, 1000, 15, 11);
        add_data(shorter.bytes, 2000, 12);
        // One run of 63 zeros must not count as padding: if it did, the 5000 bytes before it and
        // the 2000 after it would both be listed. The 1000 indices fall just short of 1024.
        add_run(shorter.bytes, 63, 0);
        add_data(shorter.bytes, 2000, 13);
        cases.push_back(shorter);
    }
    for (const Case& test : cases) EXPECT_EQ(spans_of(test.bytes), test.stretches) << test.name;
}

// The scan looks at a few bytes of each run first: it finds what a look at
// every byte finds, runs at every offset and of every length around the
// bounds included.
TEST(SetApartStretches, FindsWhatALookAtEveryByteFinds) {
    // The fixed seed repeats the same files from run to run, so a file number in a failure can be
    // looked at again.
    std::mt19937 random(20261224u);
    auto next = [&] { return static_cast<std::uint32_t>(random()); };
    for (int file = 0; file < 200; ++file) {
        Bytes bytes;
        const int parts = 1 + static_cast<int>(next() % 12);
        for (int part = 0; part < parts; ++part) {
            const std::size_t length = next() % 3000;
            switch (next() % 4) {
                case 0:
                    add_data(bytes, length, next());
                    break;
                case 1:
                    add_run(bytes, length % 200, 0);
                    break;
                case 2:
                    // Between 2 and 63 colours, which keeps add_indices within its precondition
                    // and every index below 64.
                    add_indices(bytes, length, 2 + static_cast<int>(next() % 62), next());
                    break;
                default:
                    // About a third of these bytes are zeros, scattered singly or in short runs,
                    // so low runs hold many zeros without being padding.
                    for (std::size_t k = 0; k < length; ++k)
                        bytes.push_back(next() % 3 == 0 ? 0
                                                        : static_cast<std::uint8_t>(next() % 64));
            }
        }
        // Varies from 256 to 1279, so the length limit is tried at many values and not just at the
        // default.
        const std::size_t shortest = 256 + next() % 1024;
        ASSERT_EQ(spans_of(bytes, shortest, 1 << 20), plain_spans_of(bytes, shortest, 1 << 20))
            << "file " << file;
    }
}

}  // namespace
