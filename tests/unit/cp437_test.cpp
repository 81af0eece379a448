/*
 * Checks for all 256 codes that cp437_code_of leads a glyph of several bytes back to its code, and
 * gives nothing for one-byte, foreign or empty text.
 */
#include "common/cp437.h"

#include <gtest/gtest.h>

namespace {

TEST(Cp437, EveryGlyphBeyondAsciiLeadsBackToItsCode) {
    for (int code = 0; code < 256; ++code) {
        const std::string_view glyph = cp437_glyph(static_cast<std::uint8_t>(code));
        if (glyph.size() == 1) {
            EXPECT_FALSE(cp437_code_of(glyph).has_value()) << code;
        } else {
            EXPECT_EQ(cp437_code_of(glyph), code) << code;
        }
    }
    EXPECT_FALSE(cp437_code_of("\xE2\x82\xAC").has_value());  // the euro sign is not in the set
    EXPECT_FALSE(cp437_code_of("").has_value());
}

}  // namespace
