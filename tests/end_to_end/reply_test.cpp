/*
 * Runs a prompt probe and compares what it prints, or what a terminal would show, with whole
 * expected sessions. The redirected tests feed replies as a file and check the output as bytes.
 * The terminal tests type pieces of keys into a pseudo-terminal and replay the output into a
 * TerminalScreen, so that rows are compared as a user would see them. Each probe argument is a
 * kind, a colon and the prompt text, and the probe prints each accepted reply back, a number
 * between spaces and a text in brackets.
 */
#include <gtest/gtest.h>

#include <regex>

#include "support/process.h"
#include "support/terminal_screen.h"

namespace {

const std::vector<std::string> converter_prompts = {
    "single:Pallete location :", "single:Header :", "text:Output file (plase add .RAW):"};

// Replies from a file, the prompts and the replies in the output.
TEST(RedirectedReplies, ASessionOfPromptsByteForByte) {
    // A refused reply brings its message and the same prompt again, so seven replies serve three
    // prompts. 1E39 is past the largest single, about 3.4E38, hence Overflow. Blanks inside a
    // number are skipped, so "  1 025 " reads as 1025, and &H10 is hexadecimal 16. A comma makes
    // A,B two items where one is wanted, while the blanks around out.Raw go and its case stays.
    const std::string expected =
        "Pallete location :12abc\r\n\r\nRedo from start\r\n"
        "Pallete location :1E39\r\n\r\nOverflow\r\nRedo from start\r\n"
        "Pallete location :3.5%\r\n\r\nType mismatch\r\nRedo from start\r\n"
        "Pallete location :  1 025 \r\n 1025 \r\n"
        "Header :&H10\r\n 16 \r\n"
        "Output file (plase add .RAW):A,B\r\n\r\nRedo from start\r\n"
        "Output file (plase add .RAW):  out.Raw  \r\n[out.Raw]\r\n";
    const std::vector<std::string> replies = {"12abc", "1E39", "3.5%",       "  1 025 ",
                                              "&H10",  "A,B",  "  out.Raw  "};
    // Every line end a text file may have gives the same session.
    for (const char* line_end : {"\r\n", "\n", "\r"}) {
        // The CR LF pair has to count as one line end: taken as two, its second half would answer
        // the next prompt with an empty reply.
        std::string input;
        for (const std::string& reply : replies) input += reply + line_end;
        ProgramRun run = run_redirected(
            {.program = prompt_probe_path(), .arguments = converter_prompts, .input = input});
        EXPECT_EQ(run.exit_status, 0);
        EXPECT_EQ(run.output, expected) << "line end " << show_bytes(line_end) << ":\n"
                                        << show_bytes(run.output);
    }
}

TEST(RedirectedReplies, CodesInTheInputActAsEditingKeys) {
    // Backspace, Esc, Tab, Ctrl+K (Home) with Ctrl+R (Ins), Ctrl+N (End);
    // an empty line (CR LF LF) is an empty reply.
    ProgramRun run = run_redirected({.program = prompt_probe_path(),
                                     .arguments = {"text:A:", "text:B:", "single:C:"},
                                     .input = "ab\bc\x1bxy\x0b\x12z\x0e!\tq\r\n\n7\n"});
    EXPECT_EQ(run.exit_status, 0);
    // Backspace turns ab into a, c makes ac, and Esc clears it. Then xy, Home, Ins and z give zxy,
    // and End and ! give zxy!. Tab fills with blanks up to column 8 of the reply, not of the
    // screen: four blanks follow the four characters, although the prompt already takes two
    // columns.
    EXPECT_EQ(run.output, "A:zxy!    q\r\n[zxy!    q]\r\nB:\r\n[]\r\nC:7\r\n 7 \r\n")
        << show_bytes(run.output);
}

TEST(RedirectedReplies, InputThatEndsBeforeAReplyFails) {
    // The input ends at the first prompt, within the second reply, and at the third prompt. A last
    // line without a line end is not taken as a reply: the 3 is echoed, but the run still fails.
    for (const char* input : {"", "5\r\n3", "5\r\n3\r\n"}) {
        ProgramRun run = run_redirected(
            {.program = prompt_probe_path(), .arguments = converter_prompts, .input = input});
        EXPECT_EQ(run.exit_status, 62);
        std::smatch parts;
        const std::string output = run.output;
        // The optional digit after the colon is that echoed 3. The address is matched only by its
        // form, four hexadecimal digits on each side of the colon.
        EXPECT_TRUE(std::regex_search(
            output, parts,
            std::regex(":[0-9]?\r\nInput past end of file in module VELBRUM  at address "
                       "[0-9A-F]{4}:[0-9A-F]{4}\r\n$")))
            << show_bytes(run.output);
    }
}

TEST(RedirectedReplies, TheBreakKeyEndsWithBreakAfterTheReply) {
    ProgramRun run = run_redirected({.program = prompt_probe_path(),
                                     .arguments = converter_prompts,
                                     .input = "12\x03"
                                              "5\r"});
    // 130 is 128 + 2, the number of SIGINT. The 5 typed after the break must not show up in the
    // output.
    EXPECT_EQ(run.exit_status, 130);
    EXPECT_EQ(run.output, "Pallete location :12*Break*") << show_bytes(run.output);
}

// Under a pseudo-terminal: what the user sees.
struct TerminalSession {
    std::vector<std::string> prompts;
    std::vector<std::string> typed;  // pieces, typed 60 ms apart once the first prompt shows
    // Serves both as the width of the pseudo-terminal and as that of the replayed screen; the two
    // must agree or lines would wrap in different places.
    int columns = 80;
};

struct Seen {
    ProgramRun run;
    TerminalScreen screen;
};

// Typing starts once the text after the first colon of the first prompt shows: for "text:P:" that
// is "P:", since the kind before the colon is not printed. The session therefore needs at least
// one prompt.
Seen run_session(const TerminalSession& session) {
    TerminalCall call{
        .call = {.program = prompt_probe_path(), .arguments = session.prompts},
        .columns = session.columns,
        .rows = 25,
        .answer_cursor_row = 1,
        .input_pieces = session.typed,
        .type_after_output = session.prompts.front().substr(session.prompts.front().find(':') + 1)};
    Seen seen{run_in_terminal(call), TerminalScreen(session.columns, 25)};
    seen.screen.apply(seen.run.output);
    return seen;
}

TEST(TerminalReplies, DecodesTheKeysOfTerminalsInAllTheirForms) {
    // Typing overwrites unless Ins is on, so the X replaces the c of "ab cd", while the Y after
    // Ins pushes the text to the right. The same key comes in several codings, as \x1b[D and
    // \x1bOD for Left, and some pieces hold two or more sequences in a row, which the reader has
    // to take apart by itself.
    Seen seen = run_session({.prompts = {"text:P:"},
                             .typed = {
                                 "ab cd",
                                 "\x1b[D",
                                 "\x1bOD",
                                 "X",  // Left twice: ab Xd
                                 "\x1b[H",
                                 "\x1b[2~",
                                 "Y",  // Home, Ins: Yab Xd
                                 "\x1b[F",
                                 "Z",              // End ends insert: Yab XdZ
                                 "\x1bOH\x1b[3~",  // Home, Del: ab XdZ
                                 "\x1b[1;5C",
                                 "\x1bOc",
                                 "\x1bOd",
                                 "\x1b[1;5D",  // word moves: to 3, 6, 3, 0
                                 "1",          // 1b XdZ
                                 "\x1b[4~",
                                 "2",  // 1b XdZ2
                                 "\x1b[1~\x1b[C\x1bOC",
                                 "3",  // 1b3XdZ2
                                 "\x1b[7~",
                                 "4",
                                 "\x1b[8~",
                                 "5",                                      // 4b3XdZ25
                                 "\x1bOP\x1b[15~\x1b[11~\x1b[[A\x1b[24~",  // F keys: nothing
                                 "\x1b[A",
                                 "\x1b[Z",
                                 "\x1b[6~",
                                 "\x1b[1;5H",  // bells
                                 "\x1bx",      // Alt+X: bell
                                 "\r",
                             }});
    EXPECT_EQ(seen.run.exit_status, 0) << seen.screen.dump();
    EXPECT_EQ(seen.screen.row(1), "P:4b3XdZ25") << seen.screen.dump();
    EXPECT_EQ(seen.screen.row(2), "[4b3XdZ25]") << seen.screen.dump();
    // One bell each for Up, Shift+Tab, Page Down, Ctrl+Home and Alt+X. The function keys must add
    // none.
    EXPECT_EQ(seen.screen.bells(), 5);
}

TEST(TerminalReplies, ALoneEscapeErasesTheLineOnceNothingFollowsIt) {
    // Esc is a piece of its own because the pause after it is what makes it a key. Sent together
    // with the x it would be Alt+X, as in the test above.
    Seen seen = run_session({.prompts = {"text:P:"}, .typed = {"abc", "\x1b", "xy", "\r"}});
    EXPECT_EQ(seen.screen.row(1), "P:xy") << seen.screen.dump();
    EXPECT_EQ(seen.screen.row(2), "[xy]") << seen.screen.dump();
}

TEST(TerminalReplies, EchoContinuesOnTheNextRowAndRedrawsAfterAnInsert) {
    // On 20 columns the prompt and 25 letters take 27 places and wrap. The inserted "-" moves
    // every letter on by one, so the second row has to be redrawn too, and Backspace at the end
    // then takes the y away. In the second session 12, Left and 3 give 13, as the 3 overwrites the
    // 2.
    Seen seen =
        run_session({.prompts = {"text:P:", "single:N:"},
                     .typed = {"abcdefghijklmnopqrstuvwxy", "\x1bOH\x1b[2~", "-", "\x1b[F\x7f",
                               "\r", "12abc", "\r", "12", "\x1b[D", "3", "\x1b[1;5F", "\r"},
                     .columns = 20});
    EXPECT_EQ(seen.run.exit_status, 0) << seen.screen.dump();
    const std::vector<std::string> rows = {"P:-abcdefghijklmnopq",
                                           "rstuvwx",
                                           "[-abcdefghijklmnopqr",
                                           "stuvwx]",
                                           "N:12abc",
                                           "",
                                           "Redo from start",
                                           "N:13",
                                           " 13"};
    // The list counts from 0, the rows of the screen from 1.
    for (std::size_t row = 0; row < rows.size(); ++row) {
        EXPECT_EQ(seen.screen.row(static_cast<int>(row) + 1), rows[row])
            << "row " << row + 1 << "\n"
            << seen.screen.dump();
    }
}

TEST(TerminalReplies, CtrlCShowsBreakAfterTheReplyThenWaitsForAKey) {
    TerminalSession session{.prompts = {"single:Pallete location :"}, .typed = {"12", "\x03"}};
    // The wait needs a key that comes after its message is up. Twenty pieces 60 ms apart go on for
    // about 1.2 seconds, so the test need not know when that is.
    for (int i = 0; i < 20; ++i) session.typed.push_back("k");
    Seen seen = run_session(session);
    EXPECT_EQ(seen.run.exit_status, 130);
    EXPECT_EQ(seen.screen.row(1), "Pallete location :12*Break*") << seen.screen.dump();
    EXPECT_EQ(seen.screen.row(2), "Hit any key to return to system") << seen.screen.dump();
}

// With standard output redirected the typing shows on the terminal, and
// the prompt and the reply go to the output.
TEST(TerminalReplies, EchoGoesToTheTerminalWhenOutputIsRedirected) {
    ScopedTempDir directory;
    const std::string output = directory.file("out");
    TerminalCall call{
        .call = {.program = "/bin/sh",
                 // Keys typed before the program reads them must not
                 // be echoed by the terminal itself.
                 .arguments = {"-c", "stty -echo; echo ready; " + prompt_probe_path() +
                                         " text:P: > " + output + "; echo done"}},
        .answer_cursor_row = 1,
        .input_pieces = {"abcd", "\x1b[D\x1b[D\x1b[3~", "\r"},
        .type_after_output = "ready"};
    ProgramRun run = run_in_terminal(call);
    TerminalScreen screen(80, 25);
    screen.apply(run.output);
    // Row 1 holds the "ready" of the shell. Row 2 has the edited reply without the prompt, which
    // went to the file: Left twice and Del take the c out of abcd.
    EXPECT_EQ(screen.row(2), "abd") << screen.dump();
    EXPECT_EQ(screen.row(3), "done") << screen.dump();
    EXPECT_EQ(read_file(output), "P:abd\r\n[abd]\r\n");
}

// After the reply, and after the break end, the terminal is as it was.
TEST(TerminalReplies, RawModeIsUndoneAfterTheReplyAndAfterTheBreak) {
    for (const char* last_key : {"\r", "\x03"}) {
        TerminalCall call{.call = {.program = "/bin/sh",
                                   .arguments = {"-c", prompt_probe_path() + " text:P:; stty -a"}},
                          .answer_cursor_row = 1,
                          .input_pieces = {"ab", last_key},
                          .type_after_output = "P:"};
        // Keys for the wait that follows a break. After the normal end nothing in the checks
        // depends on them.
        for (int i = 0; i < 20; ++i) call.input_pieces.push_back(" ");
        ProgramRun run = run_in_terminal(call);
        // stty puts a minus before a setting that is off. Asking for blanks around the name keeps
        // "-echo" from passing as "echo", and "echoe" as well.
        for (const char* setting : {"icanon", "isig", "echo", "icrnl", "ixon", "iexten"}) {
            EXPECT_TRUE(std::regex_search(run.output,
                                          std::regex(std::string("(^|\\s)") + setting + "(\\s|$)")))
                << setting << " after " << show_bytes(last_key) << ":\n"
                << show_bytes(run.output);
        }
        // The quit key is listed with its character and not as an on or off setting, so it is
        // looked for separately.
        EXPECT_NE(run.output.find("quit = ^\\;"), std::string::npos) << show_bytes(run.output);
    }
}

}  // namespace

TEST(TerminalReplies, ACtrlBackslashTypedBetweenPromptsIsAKeyOfTheNextReply) {
    // Typed while the program is busy between its prompts, when the
    // terminal is in its own mode.
    TerminalCall call{.call = {.program = prompt_probe_path(),
                               .arguments = {"single:A:", "nap:900", "single:B:"}},
                      .answer_cursor_row = 1,
                      .input_pieces = {"1\r", "", "\x1c", "", "7\r"},
                      .pause = std::chrono::milliseconds(150),
                      .type_after_output = "A:"};
    // An empty piece types nothing and only lengthens the pause. Ctrl+Backslash thus comes about
    // 300 ms after the first reply and the 7 about 600 ms after it, both within the nap of 900 ms.
    // If the terminal still turned that key into SIGQUIT, the program would die and the exit
    // status would not be 0.
    ProgramRun run = run_in_terminal(call);
    EXPECT_EQ(run.exit_status, 0) << show_bytes(run.output);
    EXPECT_NE(run.output.find(" 7 "), std::string::npos) << show_bytes(run.output);
}

TEST(TerminalReplies, KeysTypedAheadOfAPromptAnswerIt) {
    // The first reply is typed while the terminal is still in its line
    // mode, before the program runs, which turns its Enter into a line
    // feed; the second while the first is being read.
    TerminalCall call{.call = {.program = "/bin/sh",
                               .arguments = {"-c", "sleep 0.5; exec \"$0\" single:A: single:B:",
                                             prompt_probe_path()},
                               .input = "12\r"},
                      .answer_cursor_row = 1,
                      .input_pieces = {"", "", "", "", "", "", "", "", "", "", "34\r"},
                      .pause = std::chrono::milliseconds(100)};
    // The shell takes the argument after its script as $0, so exec puts the probe in the shell's
    // place. The ten empty pieces hold back 34 for about a second, well past the sleep of half a
    // second. Both line feed and carriage return must therefore end a reply.
    ProgramRun run = run_in_terminal(call);
    TerminalScreen screen(80, 25);
    screen.apply(run.output);
    EXPECT_EQ(run.exit_status, 0) << screen.dump();
    EXPECT_EQ(screen.row(1), "A:12") << screen.dump();
    EXPECT_EQ(screen.row(2), " 12") << screen.dump();
    EXPECT_EQ(screen.row(3), "B:34") << screen.dump();
    EXPECT_EQ(screen.row(4), " 34") << screen.dump();
}
