/*
 * Drives prompt_and_read from typed bytes to finished output: InputKeys feeds it keys, an echo
 * object is passed in, and a memory console collects what is written. Results are checked twice,
 * in the returned value and in the console's bytes or rows. A console is installed before each
 * prompt, and the fixture lets a failure arrive as a RaisedError that a test can catch.
 */
#include "common/prompt.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/console.h"
#include "common/failure.h"
#include "support/memory_console.h"
#include "support/raised_error.h"
#include "support/scoped_failure_handler.h"

namespace {

// The bytes of redirected input: each byte the key of its code.
class InputKeys final : public KeySource {
  public:
    explicit InputKeys(std::string bytes) : bytes_(std::move(bytes)) {}
    std::optional<Key> next_key() override {
        // Running out of bytes is the end of input, which the last test relies on.
        if (next_ == bytes_.size()) return std::nullopt;
        return key_of_terminal_byte(static_cast<std::uint8_t>(bytes_[next_++]));
    }

  private:
    std::string bytes_;
    std::size_t next_ = 0;
};

class PromptTest : public ::testing::Test {
  private:
    ScopedFailureHandler raised_errors_thrown_;
};

// As with redirected output: no echo while typing, the reply written once
// Enter ends it.
TEST_F(PromptTest, AsksAgainUntilTheReplyReads) {
    struct Case {
        ReplyKind kind;
        const char* typed;
        const char* output;
        // Only the field that matches the kind is compared, so a case leaves the other at its
        // default.
        float single = 0;
        const char* text = "";
    };
    // A refused reply costs a blank line, its messages and a new prompt: "12abc" is echoed whole,
    // then 7 is read and returned. In "1x\b2" the backspace removes the x before anything is
    // written, so only 12 shows. Text is echoed as typed, but its value loses outer spaces and
    // quotes; a comma passes only inside quotes.
    const Case cases[] = {
        {ReplyKind::single, "320\r", "P:320\r\n", 320},
        {ReplyKind::single, "\r", "P:\r\n", 0},
        {ReplyKind::single, "12abc\r7\r", "P:12abc\r\n\r\nRedo from start\r\nP:7\r\n", 7},
        {ReplyKind::single, "1E39\r7\r", "P:1E39\r\n\r\nOverflow\r\nRedo from start\r\nP:7\r\n", 7},
        {ReplyKind::single, "3.5%\r7\r",
         "P:3.5%\r\n\r\nType mismatch\r\nRedo from start\r\nP:7\r\n", 7},
        {ReplyKind::single, "a\rb\rc\r&H10\r",
         "P:a\r\n\r\nRedo from start\r\nP:b\r\n\r\nRedo from start\r\nP:c\r\n\r\nRedo from "
         "start\r\nP:&H10\r\n",
         16},
        {ReplyKind::single, "1x\b2\r", "P:12\r\n", 12},
        {ReplyKind::text, "  \"A,B\"  \r", "P:  \"A,B\"  \r\n", 0, "A,B"},
        {ReplyKind::text, "A,B\rout.RAW \r", "P:A,B\r\n\r\nRedo from start\r\nP:out.RAW \r\n", 0,
         "out.RAW"},
        {ReplyKind::text, "\r", "P:\r\n", 0, ""},
    };
    for (const Case& c : cases) {
        MemoryConsole& output = use_memory_console(80, 25, {1, 1}, true);
        InputKeys keys(c.typed);
        auto echo = make_silent_echo();
        ReplyValue value = prompt_and_read("P:", c.kind, keys, *echo);
        flush_console();
        EXPECT_EQ(output.bytes(), c.output) << "typed: " << ::testing::PrintToString(c.typed);
        if (c.kind == ReplyKind::single) {
            // Exact comparison holds because the expected numbers are small whole ones, which a
            // float stores exactly.
            EXPECT_EQ(value.single, c.single) << "typed: " << ::testing::PrintToString(c.typed);
        } else {
            EXPECT_EQ(value.text, c.text) << "typed: " << ::testing::PrintToString(c.typed);
        }
    }
}

TEST_F(PromptTest, ShowsTheMessagesUnderTheEchoedReply) {
    MemoryConsole& screen = use_memory_console(20, 10);
    InputKeys keys("1E39\r5\r");
    auto echo = make_console_echo();
    EXPECT_EQ(prompt_and_read("Width :", ReplyKind::single, keys, *echo).single, 5);
    // Row 2 stays empty because Enter ends the reply's row and a further line break precedes the
    // message.
    const char* rows[] = {"Width :1E39.........", "....................", "Overflow............",
                          "Redo from start.....", "Width :5............", "...................."};
    for (int row = 1; row <= 6; ++row) EXPECT_EQ(screen.row(row), rows[row - 1]) << "row " << row;
}

TEST_F(PromptTest, InputThatEndsBeforeTheReplyFails) {
    use_memory_console(80, 25, {1, 1}, true);
    // No input, a number without Enter, and a refused reply with nothing after it for the second
    // prompt.
    for (const char* typed : {"", "12", "abc\r"}) {
        InputKeys keys(typed);
        auto echo = make_silent_echo();
        try {
            prompt_and_read("P:", ReplyKind::single, keys, *echo);
            ADD_FAILURE() << "no failure for " << ::testing::PrintToString(typed);
        } catch (const RaisedError& raised) {
            EXPECT_EQ(raised.number, ErrorNumber::input_past_end_of_file);
        }
    }
}

}  // namespace
