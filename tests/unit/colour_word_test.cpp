#include "common/colour_word.h"

#include <gtest/gtest.h>

#include <ostream>

void PrintTo(const ChannelLevels& levels, std::ostream* out) {
    *out << "{" << int{levels.red} << ", " << int{levels.green} << ", " << int{levels.blue} << "}";
}

namespace {

TEST(ColourWord, EveryWordDecodesAsItsTwoBytesSay) {
    // Read off the bytes rather than the word: red is the low byte's bits
    // 0-4, green its bits 5-7 under the high byte's bits 0-1, blue the high
    // byte's bits 2-6; the high byte's bit 7 is not used.
    for (int high = 0; high < 256; ++high) {
        for (int low = 0; low < 256; ++low) {
            const ChannelLevels expected{
                static_cast<ChannelLevel>(low % 32),
                static_cast<ChannelLevel>(low / 32 + (high % 4) * 8),
                static_cast<ChannelLevel>((high % 128) / 4),
            };
            const ChannelLevels decoded =
                decode_colour_word(static_cast<std::uint8_t>(high), static_cast<std::uint8_t>(low));
            ASSERT_EQ(decoded, expected) << "high " << high << " low " << low;
        }
    }
}

TEST(ColourWord, WorkedExamples) {
    struct Case {
        std::uint8_t high, low;
        ChannelLevels levels;
        std::uint8_t output[3];
        std::uint8_t display[3];
    };
    const Case cases[] = {
        {0x00, 0x00, {0, 0, 0}, {0, 0, 0}, {1, 1, 1}},
        {0x00, 0x1F, {31, 0, 0}, {248, 0, 0}, {63, 1, 1}},
        {0x03, 0xE0, {0, 31, 0}, {0, 248, 0}, {1, 63, 1}},
        {0x7C, 0x00, {0, 0, 31}, {0, 0, 248}, {1, 1, 63}},
        {0x7F, 0xFF, {31, 31, 31}, {248, 248, 248}, {63, 63, 63}},
        {0x12, 0x34, {20, 17, 4}, {160, 136, 32}, {41, 35, 9}},
        {0x2A, 0x5F, {31, 18, 10}, {248, 144, 80}, {63, 37, 21}},
        {0x80, 0x21, {1, 1, 0}, {8, 8, 0}, {3, 3, 1}},
        {0xFF, 0xFF, {31, 31, 31}, {248, 248, 248}, {63, 63, 63}},
        {0x80, 0x00, {0, 0, 0}, {0, 0, 0}, {1, 1, 1}},
        // The green bits one by one, and the byte at the lower position as
        // the high byte.
        {0x00, 0x20, {0, 1, 0}, {0, 8, 0}, {1, 3, 1}},
        {0x01, 0x00, {0, 8, 0}, {0, 64, 0}, {1, 17, 1}},
        {0x02, 0x00, {0, 16, 0}, {0, 128, 0}, {1, 33, 1}},
        {0x1F, 0x00, {0, 24, 7}, {0, 192, 56}, {1, 49, 15}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << int{c.high} << " " << int{c.low});
        const ChannelLevels levels = decode_colour_word(c.high, c.low);
        EXPECT_EQ(levels, c.levels);
        const ChannelLevel each[3] = {levels.red, levels.green, levels.blue};
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(to_output_byte(each[i]), c.output[i]);
            EXPECT_EQ(to_display_channel(each[i]), c.display[i]);
        }
    }
}

TEST(ColourWord, ScalingsOfEveryLevel) {
    // Output bytes step by 8 from 0, so their three low bits are never set
    // and 31 gives 248; display values step by 2 from 1, so none is even
    // and 0 is not black.
    for (int level = 0; level < 32; ++level) {
        EXPECT_EQ(to_output_byte(static_cast<ChannelLevel>(level)), level * 8) << level;
        EXPECT_EQ(to_display_channel(static_cast<ChannelLevel>(level)), level * 2 + 1) << level;
    }
}

}  // namespace
