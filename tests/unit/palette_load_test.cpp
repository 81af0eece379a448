/*
 * Checks load_palette against files of known bytes: a test opens the data, sets
 * inspector.palette_location, loads, and compares screen entries with colours worked out here from
 * the same bytes. Locations count from 1, and each of the 256 entries takes two bytes, high byte
 * first. The cases cover low, fractional and very large locations and a file that ends too soon.
 */
#include "zorvanik/palette_load.h"

#include <string>

#include "support/inspector_fixture.h"

namespace {

using PaletteLoad = InspectorFixture;

// Each five-bit part c becomes 2c + 1, so 0 gives 1 and 31 gives 63; bit 15 is ignored. Bytes 11
// and 48 make the word 2864, with parts 16, 25 and 2, hence {33, 51, 5}.
PaletteColour display_colour_of(int high, int low) {
    const int word = high * 256 + low;
    return {static_cast<std::uint8_t>(2 * (word & 31) + 1),
            static_cast<std::uint8_t>(2 * ((word >> 5) & 31) + 1),
            static_cast<std::uint8_t>(2 * ((word >> 10) & 31) + 1)};
}

// As 37 is odd, the bytes run through all 256 values before repeating, so a read one byte off
// gives a different value.
std::string counting_bytes(int count) {
    std::string bytes;
    for (int i = 0; i < count; ++i) bytes += static_cast<char>((i * 37 + 11) & 0xFF);
    return bytes;
}

TEST_F(PaletteLoad, EveryEntryTakesTheColourWordAtTwiceItsIndexFromTheLocation) {
    const std::string data = counting_bytes(1200);
    open_data(data);
    inspector.palette_location = 101;
    load_palette();
    for (int entry = 0; entry < 256; ++entry) {
        SCOPED_TRACE(entry);
        const auto high = static_cast<std::uint8_t>(data[100 + 2 * entry]);
        const auto low = static_cast<std::uint8_t>(data[101 + 2 * entry]);
        EXPECT_EQ(screen().palette_entry(entry), display_colour_of(high, low));
    }
    EXPECT_EQ(inspector.palette_location, 101);
}

TEST_F(PaletteLoad, LocationsBelowOneAreRaisedToOneAndStayRaised) {
    const std::string data = counting_bytes(600);
    open_data(data);
    // Rounding alone would take 0.75 to 1 as well; the stored location shows that it was really
    // raised.
    for (Working location : {0.0L, -5.0L, 0.75L}) {
        SCOPED_TRACE(static_cast<double>(location));
        inspector.palette_location = location;
        load_palette();
        EXPECT_EQ(inspector.palette_location, 1);
        EXPECT_EQ(screen().palette_entry(0), display_colour_of(static_cast<std::uint8_t>(data[0]),
                                                               static_cast<std::uint8_t>(data[1])));
    }
}

TEST_F(PaletteLoad, FractionalLocationReadsAtPositionsRoundedOnceTiesToEven) {
    const std::string data = counting_bytes(600);
    open_data(data);
    // 1.5 + 0 and 1.5 + 1 round to 2 and 2 (2.5 ties to even); 1.5 + 2 and
    // 1.5 + 3 to 4 and 4.
    inspector.palette_location = 1.5;
    load_palette();
    const auto at = [&](int position) { return static_cast<std::uint8_t>(data[position - 1]); };
    EXPECT_EQ(screen().palette_entry(0), display_colour_of(at(2), at(2)));
    EXPECT_EQ(screen().palette_entry(1), display_colour_of(at(4), at(4)));
    EXPECT_EQ(inspector.palette_location, 1.5);
}

TEST_F(PaletteLoad, EntriesPastTheEndOfTheFileReadZeros) {
    const std::string data = counting_bytes(600);
    open_data(data);
    // Entry 0 takes the last byte as its high byte and a low byte of 0;
    // every later entry lies wholly past the end.
    inspector.palette_location = 600;
    load_palette();
    EXPECT_EQ(screen().palette_entry(0),
              display_colour_of(static_cast<std::uint8_t>(data[599]), 0));
    // A zero word has all parts 0, which display as 1.
    for (int entry = 1; entry < 256; ++entry)
        EXPECT_EQ(screen().palette_entry(entry), (PaletteColour{1, 1, 1}));
}

TEST_F(PaletteLoad, PositionBeyondThe32BitRangeIsAnOverflow) {
    open_data(counting_bytes(10));
    // The location itself fits 32 bits, but entry 24 would start 48 further on, at 2147483648, one
    // above the maximum.
    inspector.palette_location = 2147483600;
    EXPECT_EQ(error_of([] { load_palette(); }), ErrorNumber::overflow);
}

}  // namespace
