/*
 * Checks how a program ends: by a failure, normally, by a break or by a signal. A probe program
 * carries out the steps given as its arguments, such as printing a text or raising a numbered
 * failure, so each end can be produced on demand. Redirected runs compare the exact text and
 * status. Runs in a terminal also cover the key wait after a failure report and the restoring of
 * the screen.
 */
#include <gtest/gtest.h>
#include <signal.h>

#include <regex>

#include "support/process.h"

namespace {

ProgramRun probe(std::vector<std::string> steps) {
    return run_redirected({.program = failure_probe_path(), .arguments = std::move(steps)});
}

TEST(FailureReport, ExactTextAndExitStatusWithRedirectedOutput) {
    struct Case {
        int number;
        const char* message;
    };
    // The failure number is also the exit status. Number 99 stands for those without a text of
    // their own and gets the general message.
    const Case cases[] = {
        {61, "Disk full"}, {76, "Path not found"},   {5, "Illegal function call"},
        {6, "Overflow"},   {57, "Device I/O error"}, {99, "Unprintable error"},
    };
    // The module name fills eight columns, so QUODEX is followed by two blanks of padding and the
    // one before "at". The whole output has to match, which also proves that the step after the
    // failure did not run. The address may differ between builds and is checked for its form only.
    const std::regex report(
        "before\r\n\r\n([^\r\n]*) in module QUODEX   at address [0-9A-F]{4}:[0-9A-F]{4}\r\n");
    for (const Case& c : cases) {
        ProgramRun run =
            probe({"print:before", "raise:" + std::to_string(c.number), "print:never"});
        std::smatch match;
        ASSERT_TRUE(std::regex_match(run.output, match, report)) << show_bytes(run.output);
        EXPECT_EQ(match[1], c.message);
        EXPECT_EQ(run.exit_status, c.number);
    }
}

TEST(FailureReport, CallSiteIsStableForOneBuild) {
    ProgramRun first = probe({"raise:61"});
    ProgramRun second = probe({"raise:61"});
    EXPECT_EQ(first.output, second.output);
}

TEST(ProgramEnd, NormalAndBreakEndsHaveTheirStatuses) {
    ProgramRun normal = probe({"print:done"});
    EXPECT_EQ(normal.output, "done\r\n");
    EXPECT_EQ(normal.exit_status, 0);

    ProgramRun broken = probe({"break"});
    EXPECT_EQ(broken.output, "*Break*");
    // 130 is 128 + SIGINT, the same status as for an interrupt.
    EXPECT_EQ(broken.exit_status, 130);
}

TEST(FailureReport, OnATerminalWaitsForAKeyAfterItsPrompt) {
    // The empty pieces let time pass before the x, since a key typed too early is discarded. The
    // run ends without a timeout only if the x is accepted.
    TerminalCall call{.call = {.program = failure_probe_path(), .arguments = {"raise:53"}},
                      .answer_cursor_row = 3,
                      .input_pieces = {"", "", "", "", "", "", "", "x"}};
    ProgramRun run = run_in_terminal(call);
    EXPECT_EQ(run.exit_status, 53);
    EXPECT_NE(run.output.find("File not found"), std::string::npos) << show_bytes(run.output);
    EXPECT_NE(run.output.find("Hit any key to return to system"), std::string::npos);
    EXPECT_FALSE(run.timed_out);
}

TEST(FailureReport, TheKeyWaitTakesCtrlCAndCtrlBackslashAsItsKey) {
    for (const char* key : {"\x03", "\x1c", "\x1a"}) {
        SCOPED_TRACE(show_bytes(key));
        // The wait discards what was typed during its pause: the key comes
        // well after the prompt.
        TerminalCall call{.call = {.program = failure_probe_path(), .arguments = {"raise:64"}},
                          .answer_cursor_row = 3,
                          .input_pieces = {key},
                          .pause = std::chrono::milliseconds(600),
                          .type_after_output = "Hit any key to return to system"};
        ProgramRun run = run_in_terminal(call);
        EXPECT_FALSE(run.timed_out);
        EXPECT_EQ(run.exit_status, 64) << show_bytes(run.output);
    }
}

TEST(Signals, TerminationRestoresTheTerminalAndEndsByTheSignal) {
    // A shell under the terminal starts the probe and stops it with SIGTERM
    // once it waits.
    TerminalCall call{
        .call = {.program = "/bin/sh",
                 .arguments = {"-c",
                               "\"$0\" print:waiting sleep & sleep 0.5; kill -TERM $!; wait $!",
                               failure_probe_path()}},
        .answer_cursor_row = 5};
    ProgramRun run = run_in_terminal(call);
    EXPECT_EQ(run.exit_status, 128 + SIGTERM);
    EXPECT_NE(run.output.find("waiting"), std::string::npos) << show_bytes(run.output);
    // Scroll region reset and autowrap on again.
    EXPECT_NE(run.output.rfind("\x1b[r\x1b[?7h"), std::string::npos) << show_bytes(run.output);
}

}  // namespace
