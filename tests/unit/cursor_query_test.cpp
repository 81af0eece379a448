#include "terminal/cursor_query.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(CursorQuery, FindsTheAnswerAmongKeysTypedAhead) {
    struct Case {
        std::string received;
        bool answered;
        TextPosition position;
        std::string typed;
    };
    const Case cases[] = {
        {"\x1b[12;40R", true, {12, 40}, ""},
        {"ab\x1b[3;1Rcd", true, {3, 1}, "abcd"},
        // A key's sequence before the answer stays a key.
        {"\x1b[A\x1b[24;80R", true, {24, 80}, "\x1b[A"},
        {"\x1b[1;5C\x1b[2;7R\r", true, {2, 7}, "\x1b[1;5C\r"},
        // Not yet complete, or no answer at all.
        {"\x1b[12;4", false, {}, ""},
        {"\x1b[12R", false, {}, ""},
        {"\x1b[0;5R", false, {}, ""},
        {"\x1b[5;0R", false, {}, ""},
        {"typed", false, {}, ""},
        // Digits beyond any screen stay bounded and the answer stands.
        {"\x1b[99999999999999999999;3R", true, {1'000'000, 3}, ""},
    };
    for (const Case& c : cases) {
        std::optional<CursorReply> reply = find_cursor_reply(c.received);
        ASSERT_EQ(reply.has_value(), c.answered) << c.received.substr(1);
        if (!reply) continue;
        EXPECT_EQ(reply->position, c.position) << c.received.substr(1);
        EXPECT_EQ(reply->typed, c.typed) << c.received.substr(1);
    }
}

}  // namespace
