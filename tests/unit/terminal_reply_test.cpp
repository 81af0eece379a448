/*
 * Feeds terminal answers to TerminalReplies, whole or cut at awkward places, and checks what it
 * sorts out: attributes, colour registers, text area size and the user's own key sequences. Bytes
 * go in through feed, and take_typed hands out those that were no reply. An unfinished sequence
 * stays held until more bytes or give_up settle it.
 */
#include "display/backends/terminal_reply.h"

#include <gtest/gtest.h>

namespace {

TEST(TerminalReplies, RepliesAreTakenOutAndTypedKeysKeptAsTheyCame) {
    struct Case {
        std::vector<std::string> pieces;
        std::string typed;
        bool sixel;
    };
    const Case cases[] = {
        {{"\x1b[?62;4;22c"}, "", true},
        {{"\x1b[?1;2c"}, "", false},
        {{"\x1b[?4c"}, "", false},  // 4 as the terminal's class is no sixel
        {{"a\x1b[A\x1b[?62;22cb"}, "a\x1b[Ab", false},
        {{"\x1b", "[", "?6", "2;4", "c"}, "", true},
        {{"\x1bOP\x1b[24~\x1b[", "?64;4c"}, "\x1bOP\x1b[24~", true},
        {{"\x1b_Gi=31;OK\x1b\\\x1b[?62c"}, "", false},
        {{"\x1b_Gi=31;ENOENT:no\x1b\\\x1b[?62c"}, "", false},
        {{"\x1b[?1;0;256S\x1b[4;600;800t\x1b[?62;4c"}, "", true},
    };
    for (const Case& c : cases) {
        TerminalReplies replies;
        for (const std::string& piece : c.pieces) {
            // Asked before each piece, so the split reply must still count as not come after four
            // of its five pieces; only the final c completes it.
            EXPECT_FALSE(replies.attributes_came());
            replies.feed(piece);
        }
        SCOPED_TRACE(c.pieces.front());
        EXPECT_TRUE(replies.attributes_came());
        EXPECT_EQ(replies.take_typed(), c.typed);
        EXPECT_EQ(replies.has_attribute(4), c.sixel);
    }
}

TEST(TerminalReplies, SizesAndColourRegistersAreRead) {
    TerminalReplies replies;
    replies.feed("\x1b[?1;0;256S\x1b[4;600;800t\x1b[?62;4c");
    EXPECT_EQ(replies.colour_registers(), 256);
    EXPECT_EQ(replies.area_width_px(), 800);
    EXPECT_EQ(replies.area_height_px(), 600);

    TerminalReplies refused;
    refused.feed("\x1b[?1;3;0S");
    EXPECT_EQ(refused.colour_registers(), std::nullopt);
}

TEST(TerminalReplies, WhatIsHeldAtTheEndIsTyped) {
    TerminalReplies replies;
    replies.feed("x\x1b[1;5");
    // The unfinished sequence after x is not handed out yet, since it could still become a reply.
    EXPECT_EQ(replies.take_typed(), "x");
    replies.give_up();
    EXPECT_FALSE(replies.attributes_came());
    EXPECT_EQ(replies.take_typed(), "\x1b[1;5");
}

}  // namespace
