/*
 * Runs a table of raw prompt replies through read_text_reply and compares the text, with nullopt
 * for a refused reply.
 */
#include "common/text_reader.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

TEST(TextReader, ReadsTheRepliesOfAPrompt) {
    struct Case {
        const char* reply;
        std::optional<std::string> text;
    };
    // Blanks, tabs and newlines go at the front, but only spaces at the end. A quote counts only
    // as the first character, and after its partner only white space may follow.
    const Case cases[] = {
        {"out.raw", "out.raw"},
        {"  Mixed Case.RAW", "Mixed Case.RAW"},
        {"\t\n name", "name"},
        {"name   ", "name"},
        {"name \t ", "name \t"},  // trailing tabs stay
        {"", ""},
        {"   ", ""},
        {"  \"A,B\"  ", "A,B"},
        {"A,B", std::nullopt},
        {",", std::nullopt},
        {"\"A\",B", std::nullopt},
        {"\"A\" x", std::nullopt},
        {"\"A\"\t\n ", "A"},
        {"\"open to the end  ", "open to the end  "},
        {"\"\"", ""},
        {"a\"b\"", "a\"b\""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(read_text_reply(c.reply), c.text) << "reply: \"" << c.reply << '"';
    }
}

}  // namespace
