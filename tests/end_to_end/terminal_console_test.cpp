/*
 * Runs a probe program on a terminal and checks the bytes it sends: control bytes must arrive as
 * UTF-8 glyphs, and many rewrites of one line as far fewer refreshes.
 */
#include <gtest/gtest.h>

#include "support/process.h"

namespace {

TEST(TerminalConsole, GlyphsAreSentAsUtf8AndNothingIsClearedAtStart) {
    // The literal is split because a hex escape takes in the hex digits that follow it: \x1b with
    // a b right behind would be read as one escape.
    TerminalCall call{.call = {.program = failure_probe_path(),
                               .arguments = {std::string("print:a\x1b"
                                                         "b\x01\x7f\xb0")}},
                      .answer_cursor_row = 3};
    ProgramRun run = run_in_terminal(call);
    EXPECT_EQ(run.exit_status, 0);
    EXPECT_NE(run.output.find("a\xE2\x86\x90"
                              "b\xE2\x98\xBA\xE2\x8C\x82\xE2\x96\x91"),
              std::string::npos)
        << show_bytes(run.output);
    EXPECT_EQ(run.output.find("\x1b[2J"), std::string::npos);
    EXPECT_EQ(run.output.find("\x1b[J"), std::string::npos);
}

TEST(TerminalConsole, ALineRewrittenOftenDoesNotFloodTheTerminal) {
    const int rewrites = 200000;
    TerminalCall call{.call = {.program = failure_probe_path(),
                               .arguments = {"rewrite:" + std::to_string(rewrites)}},
                      .answer_cursor_row = 3};
    ProgramRun run = run_in_terminal(call);
    EXPECT_EQ(run.exit_status, 0);
    // Every rewrite sent as it is would be over 20 bytes; refreshes at a
    // bounded rate send a small part of that, and the last value shows.
    EXPECT_LT(run.output.size(), static_cast<std::size_t>(rewrites));
    // rfind lands on the final refresh. In "100 % done" the percent sign stands 4 characters after
    // the 1, so the distance shows that this 100 is the progress value.
    std::size_t last = run.output.rfind("100");
    ASSERT_NE(last, std::string::npos) << show_bytes(run.output.substr(run.output.size() - 200));
    EXPECT_EQ(run.output.find("% done", last) - last, 4u);
}

}  // namespace
