// The inspector at a terminal, as a user starts it from a shell: how every
// end leaves the terminal, and where its keys come from.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <string>
#include <vector>

#include "support/process.h"
#include "support/terminal_screen.h"

namespace {

using namespace std::chrono_literals;

// The xterm sequence that switches to the alternate screen. The tests take it as the sign that the
// picture has come up.
const std::string take_screen = "\x1b[?1049h";

// Gives each test a fresh directory with a 1000-byte PIC.DAT and builds the terminal call that
// opens it. The tests then vary the keys, the signal or the first reply before they run the call.
class InspectorAtATerminal : public ::testing::Test {
  protected:
    InspectorAtATerminal() { write_file(directory_.file("PIC.DAT"), std::string(1000, '\x05')); }

    // The inspector on the terminal's own picture; the replies are typed
    // once it asks, then `keys`, each piece `pause` after the last.
    TerminalCall inspector(std::vector<std::string> keys,
                           std::chrono::milliseconds pause = 250ms) const {
        // The first two pieces answer the palette location and the width. Typing waits for the
        // first prompt, whose spelling has to match the program's output exactly. The empty
        // display variables keep a desktop session of the person running the tests out of the run.
        TerminalCall call{.call = {.program = zorvanik_path(),
                                   .arguments = {"PIC.DAT"},
                                   .environment = {{"ZORVANIK_DISPLAY", "terminal"},
                                                   {"TERM", "xterm-256color"},
                                                   {"DISPLAY", ""},
                                                   {"WAYLAND_DISPLAY", ""}},
                                   .directory = directory_.path()},
                          .answer_cursor_row = 1,
                          .input_pieces = {"1\r", "320\r"},
                          .pause = pause,
                          .type_after_output = "Pallete location :"};
        call.input_pieces.insert(call.input_pieces.end(), keys.begin(), keys.end());
        return call;
    }

    ScopedTempDir directory_;
};

TEST_F(InspectorAtATerminal, EveryEndLeavesTheStartScreenClearedWithTheCursorAtItsTop) {
    struct Case {
        const char* name;
        std::vector<std::string> keys;
        int signal_number;
        int exit_status;
    };
    // Empty pieces type nothing but still take their pause. With four of them and the default 250
    // ms, the key arrives five pauses, or 1250 ms, after the width, when the picture should be up.
    const std::vector<std::string> wait = {"", "", "", ""};
    auto then = [&](std::string key) {
        std::vector<std::string> keys = wait;
        keys.push_back(std::move(key));
        return keys;
    };
    // A signal number of 0 means that the end comes from a typed key. The other ends give 128 plus
    // the signal number, as a shell reports them: 130 for SIGINT, whether typed as Ctrl+C or sent,
    // and 143 for SIGTERM.
    const Case cases[] = {
        {"q", then("q"), 0, 0},
        {"Ctrl+C", then("\x03"), 0, 128 + SIGINT},
        {"SIGINT", {}, SIGINT, 128 + SIGINT},
        {"SIGTERM", {}, SIGTERM, 128 + SIGTERM},
        {"SIGHUP", {}, SIGHUP, 128 + SIGHUP},
        {"SIGQUIT", {}, SIGQUIT, 128 + SIGQUIT},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TerminalCall call = inspector(c.keys);
        if (c.signal_number != 0) {
            // Once the picture has had time to come up.
            call.signal_number = c.signal_number;
            call.signal_after_output = take_screen;
            call.pause = 1200ms;
        }
        ProgramRun run = run_in_terminal(call);
        // The checks below are about leaving the picture, so a run that did not reach it stops the
        // test here.
        ASSERT_NE(run.output.find(take_screen), std::string::npos) << show_bytes(run.output);
        EXPECT_EQ(run.exit_status, c.exit_status);
        TerminalScreen screen(80, 25);
        screen.apply(run.output);
        // The dump has one line for each of the 25 rows, so bare newlines mean that no text is
        // left on the screen. Rows and columns count from 1.
        EXPECT_EQ(screen.dump(), std::string(25, '\n'));
        EXPECT_EQ(screen.cursor_row(), 1);
        EXPECT_EQ(screen.cursor_column(), 1);
    }
}

TEST_F(InspectorAtATerminal, TheKeyWaitOnThePictureTakesCtrlCAsItsKey) {
    // A palette location beyond 32 bits fails at the first palette load.
    TerminalCall call = inspector({"", "", "", "", "", "", "", "\x03"});
    // Replaces the palette reply "1" with 3000000000, which is above 2147483647, the largest
    // signed 32-bit number. The resulting failure is 6, "Overflow", and its report waits for a
    // key. Status 6 instead of 130 shows that Ctrl+C was taken as that key and did not interrupt
    // the program.
    call.input_pieces[0] = "3E9\r";
    ProgramRun run = run_in_terminal(call);
    EXPECT_FALSE(run.timed_out);
    EXPECT_EQ(run.exit_status, 6) << show_bytes(run.output);
}

TEST_F(InspectorAtATerminal, WithTheOutputInAFileTheKeysComeFromTheTerminal) {
    const std::string log = directory_.file("log.txt");
    // The shell receives the program's path as $0. It turns echo off first, so that typed keys do
    // not mix with its own output, and saves the terminal settings to compare them after the run;
    // "same" is printed only if they are unchanged. Typing starts at "ready" because the program's
    // prompts go to log.txt and cannot be waited for on the terminal.
    TerminalCall call{
        .call =
            {.program = "/bin/sh",
             .arguments = {"-c",
                           "stty -echo; before=$(stty -g); echo ready; \"$0\" PIC.DAT > log.txt; "
                           "echo \"status $?\"; [ \"$before\" = \"$(stty -g)\" ] && echo same",
                           zorvanik_path()},
             .environment = {{"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}, {"ZORVANIK_DISPLAY", ""}},
             .directory = directory_.path(),
             .timeout = 10s},
        .answer_cursor_row = 1,
        .input_pieces = {"1\r", "320\r", "S", "q"},
        .pause = 300ms,
        .type_after_output = "ready"};
    ProgramRun run = run_in_terminal(call);
    EXPECT_FALSE(run.timed_out);
    EXPECT_NE(run.output.find("status 0\r\nsame\r\n"), std::string::npos) << show_bytes(run.output);
    // One S moves the header forward by one picture row, from 0 to 0 + 320, and the status is
    // written again for the new position.
    const std::string status_at_0 = "Pallete: 1 \r\nHeader : 0 \r\nWidth  : 320 \r\n";
    const std::string status_at_320 = "Pallete: 1 \r\nHeader : 320 \r\nWidth  : 320 \r\n";
    // The replies 1 and 320 are in the log although echo is off, because the program writes them
    // to its own output.
    EXPECT_EQ(
        show_bytes(read_file(log)),
        show_bytes(
            "\r\n(zorvanik\x1b) - image converter.\r\nVersion 0.3 - By the Zorvanik suite\r\n\r\n"
            "Opening PIC.DAT\r\nSize :  1000 \r\n\r\nPallete location :1\r\nWidth :320\r\n" +
            status_at_0 + status_at_320 + "\r\n"));
}

}  // namespace
