// The terminal backend under a pseudo-terminal, through the terminal probe:
// what it sends, how it gives the terminal back, the keys it reads.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "support/process.h"

namespace {

using namespace std::chrono_literals;

// Switches to the alternate screen, hides the cursor and turns automatic wrapping off, so that a
// cell drawn in the last column does not move the text on.
const std::string take_screen = "\x1b[?1049h\x1b[?25l\x1b[?7l";
// The leading CAN ends an escape sequence that was cut off halfway, which would otherwise swallow
// the codes after it. Colours, wrapping, the main screen and the cursor follow.
const std::string give_back_screen = "\x18\x1b[0m\x1b[?7h\x1b[?1049l\x1b[?25h";
// The request for the terminal's device attributes. Terminals in general answer it, so its reply
// also tells that no answer to an earlier question is still to come.
const std::string ask_attributes = "\x1b[c";
// The upper half block in UTF-8. The text colour paints its upper half and the background its
// lower, so one cell shows two points of the picture.
const std::string half = "\xE2\x96\x80";

struct Answer {
    std::string question;
    std::string reply;
};
// No 4 among the attributes, so this terminal does not claim to draw sixels.
const std::vector<Answer> plain_terminal = {{ask_attributes, "\x1b[?62;22c"}};
using Environment = std::vector<std::pair<std::string, std::string>>;

// The probe on a pseudo-terminal that answers questions as a terminal
// would, in the order they came.
class ProbeTerminal {
  public:
    ProbeTerminal(std::vector<std::string> steps, int columns, int rows,
                  std::vector<Answer> answers = plain_terminal, int cell_width_px = 0,
                  int cell_height_px = 0, const Environment& environment = {})
        : answers_(std::move(answers)) {
        winsize size{};
        size.ws_col = static_cast<unsigned short>(columns);
        size.ws_row = static_cast<unsigned short>(rows);
        // With a cell size of 0 the device reports no pixel size, as many terminals do, and the
        // backend has to ask or do without.
        size.ws_xpixel = static_cast<unsigned short>(columns * cell_width_px);
        size.ws_ypixel = static_cast<unsigned short>(rows * cell_height_px);
        child_ = forkpty(&master_, nullptr, nullptr, &size);
        if (child_ == 0) {
            setenv("TERM", "xterm-256color", 1);
            // Taken out so that the terminal the tests are started from has no say in the result.
            // The environment of the case is set afterwards and can bring them back or replace
            // TERM.
            for (const char* name : {"TMUX", "STY", "KITTY_WINDOW_ID"}) unsetenv(name);
            for (const auto& [name, value] : environment) setenv(name.c_str(), value.c_str(), 1);
            std::vector<char*> argv;
            std::string program = TERMINAL_PROBE_PATH;
            argv.push_back(program.data());
            for (std::string& step : steps) argv.push_back(step.data());
            argv.push_back(nullptr);
            execv(program.c_str(), argv.data());
            // Reached only when execv fails. _exit leaves without running the exit handlers of the
            // test program, of which this child is a copy.
            _exit(127);
        }
    }
    ~ProbeTerminal() {
        // Only for a test that left early. After finish() status_ is 0 or more and the child has
        // been waited for, so its number may already belong to another process.
        if (child_ > 0 && status_ < 0) {
            kill(child_, SIGKILL);
            waitpid(child_, nullptr, 0);
        }
        if (master_ >= 0) close(master_);
    }

    // Reads until `text` has come after the text of the last call,
    // answering queries on the way.
    bool read_until(const std::string& text, std::chrono::milliseconds timeout = 5s) {
        const auto end = std::chrono::steady_clock::now() + timeout;
        std::size_t found;
        // Looks at what is already there before reading more. Starting at matched_ makes a second
        // call for the same text wait for a second occurrence.
        while ((found = output_.find(text, matched_)) == std::string::npos) {
            if (std::chrono::steady_clock::now() > end || !pump(10ms)) return false;
        }
        matched_ = found + text.size();
        return true;
    }

    void type(const std::string& bytes) {
        ssize_t ignored = write(master_, bytes.data(), bytes.size());
        (void)ignored;
    }
    void send_signal(int number) { kill(child_, number); }
    void resize(int columns, int rows) {
        winsize size{};
        size.ws_col = static_cast<unsigned short>(columns);
        size.ws_row = static_cast<unsigned short>(rows);
        // Setting a new size from this side makes the kernel send SIGWINCH to the foreground
        // programs of the terminal. The pixel sizes become 0.
        ioctl(master_, TIOCSWINSZ, &size);
    }

    // Reads to the end; the exit code, or 128 + the signal that ended it.
    int finish() {
        const auto end = std::chrono::steady_clock::now() + 10s;
        // The output is read up to the end before the wait, since a program blocked on a full
        // terminal buffer could not exit.
        while (std::chrono::steady_clock::now() < end && pump(20ms)) {
        }
        int status = 0;
        waitpid(child_, &status, 0);
        // A program killed by SIGTERM gives 128 + 15 = 143, the same as one that catches the
        // signal and exits with 143.
        status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        return status_;
    }

    const std::string& output() const { return output_; }
    std::string output_after(const std::string& mark) const {
        std::size_t at = output_.find(mark);
        // Counts from the first occurrence of the mark. Without one the result is a text that
        // names it, so the comparison fails with a readable message.
        return at == std::string::npos ? "<no " + mark + ">" : output_.substr(at + mark.size());
    }

  private:
    // False once the program has closed the terminal.
    bool pump(std::chrono::milliseconds wait) {
        pollfd fd{master_, POLLIN, 0};
        // A time-out is not the end: true means only that the terminal is still open, and the
        // callers watch their own deadlines.
        if (poll(&fd, 1, static_cast<int>(wait.count())) <= 0) return true;
        char bytes[65536];
        ssize_t got = read(master_, bytes, sizeof bytes);
        // On Linux the read fails with EIO, rather than giving 0 bytes, once the program's side is
        // closed; both count as the end.
        if (got <= 0) return false;
        output_.append(bytes, static_cast<std::size_t>(got));
        // Answers every complete question in the new output. The search runs over the collected
        // output from answered_ on, so a question split between two reads is found when its rest
        // arrives.
        for (;;) {
            const Answer* first = nullptr;
            std::size_t first_at = std::string::npos;
            for (const Answer& answer : answers_) {
                std::size_t at = output_.find(answer.question, answered_);
                // find gives npos, the largest value, for a question that is not there, so such an
                // answer never wins. Of those found the earliest does, which keeps the replies in
                // the order of the questions.
                if (at < first_at) {
                    first_at = at;
                    first = &answer;
                }
            }
            if (first == nullptr) break;
            answered_ = first_at + first->question.size();
            type(first->reply);
        }
        return true;
    }

    std::vector<Answer> answers_;
    int master_ = -1;
    pid_t child_ = -1;
    int status_ = -1;
    std::string output_;
    // Both positions point into output_ but move independently: answered_ past the last question
    // replied to, matched_ past the last text a test waited for.
    std::size_t answered_ = 0;
    std::size_t matched_ = 0;
};

// Blue with half of the first point white, red in one point of the
// next-but-one row: on 8 by 5 cells each drawn point averages 40 by 40.
const std::vector<std::string> known_screen = {"fill:0,0,320,40,1", "fill:0,0,20,40,15",
                                               "fill:280,80,320,120,4"};

// On 8 by 5 cells the 320 by 200 screen becomes 8 by 5 points, which fill two and a half rows from
// row 2. The first point is half white and half blue: (0 + 255) / 2 rounds to 128 and (170 + 255)
// / 2 to 213. Colours are sent only when they change. The last row has points in its upper halves
// alone, so its background goes back to the terminal's own with 49.
std::string known_screen_bytes() {
    std::string bytes = "\x1b[0m\x1b[2J\x1b[2;1H";
    bytes += "\x1b[38;2;128;128;213;48;2;0;0;0m" + half;
    bytes += "\x1b[38;2;0;0;170m" + half + half + half + half + half + half + half;
    bytes += "\x1b[3;1H       \x1b[38;2;170;0;0m" + half;
    bytes += "\x1b[4;1H\x1b[38;2;0;0;0;49m" + half + half + half + half + half + half + half + half;
    return bytes;
}

// Puts the second list behind the first, so that the drawing steps can stand between others.
std::vector<std::string> steps(std::vector<std::string> before, std::vector<std::string> after) {
    before.insert(before.end(), after.begin(), after.end());
    return before;
}

std::size_t count_of(const std::string& text, const std::string& part) {
    std::size_t count = 0;
    // Moves on by one byte after each find, so overlapping occurrences would count too.
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

TEST(TerminalBackend, TakesTheAlternateScreenDrawsAndGivesItBack) {
    ProbeTerminal terminal(steps(steps({"start"}, known_screen), {"present", "stop"}), 8, 5);
    EXPECT_EQ(terminal.finish(), 0);
    // The whole output is compared, so any extra byte fails. The "keys:" line lists the keys read,
    // none here, and comes after the screen has been given back.
    EXPECT_EQ(show_bytes(terminal.output()),
              show_bytes(take_screen + ask_attributes + known_screen_bytes() + give_back_screen +
                         "keys:\r\n"));
}

TEST(TerminalBackend, ASecondPresentOfTheSameScreenSendsNothing) {
    ProbeTerminal terminal(steps(steps({"start"}, known_screen),
                                 {"present", "mark:<1>", "present", "mark:<2>", "stop"}),
                           8, 5);
    EXPECT_EQ(terminal.finish(), 0);
    // The two marks stand side by side only if the second present wrote nothing between them.
    EXPECT_NE(terminal.output().find(known_screen_bytes() + "<1><2>"), std::string::npos)
        << show_bytes(terminal.output());
}

TEST(TerminalBackend, EveryEndGivesTheTerminalBackOnce) {
    struct Case {
        const char* name;
        std::string typed;  // after the picture is up
        int signal_number;  // or this signal
        int exit_status;
    };
    const Case cases[] = {
        {"SIGTERM", "", SIGTERM, 128 + SIGTERM},
        {"SIGHUP", "", SIGHUP, 128 + SIGHUP},
        {"Ctrl+C", "\x03", 0, 128 + SIGINT},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ProbeTerminal terminal(
            steps(steps({"start"}, known_screen), {"present", "mark:<up>", "keys:1", "stop"}), 8,
            5);
        ASSERT_TRUE(terminal.read_until("<up>"));
        // Each case uses one of the two ways: a signal number of 0 sends no signal, and an empty
        // text writes no bytes.
        if (c.signal_number != 0) terminal.send_signal(c.signal_number);
        terminal.type(c.typed);
        EXPECT_EQ(terminal.finish(), c.exit_status);
        // Equality with one copy of the sequence shows both that it was sent and that it was not
        // sent twice. The "keys:" line is missing because the program ended before its stop step.
        EXPECT_EQ(show_bytes(terminal.output_after("<up>")), show_bytes(give_back_screen));
    }

    // The tools' own end undoes the terminal changes before the display
    // lets go of its backend.
    ProbeTerminal ending(steps(steps({"start"}, known_screen), {"present", "mark:<up>", "exit"}), 8,
                         5);
    EXPECT_EQ(ending.finish(), 0);
    EXPECT_EQ(show_bytes(ending.output_after("<up>")), show_bytes(give_back_screen));
}

TEST(TerminalBackend, AStopWithCtrlZGivesTheScreenBackAndTheContinueDrawsItAgain) {
    ProbeTerminal terminal(
        steps(steps({"start"}, known_screen), {"present", "mark:<up>", "keys:1", "stop"}), 8, 5);
    ASSERT_TRUE(terminal.read_until("<up>"));
    terminal.type("\x1a");
    ASSERT_TRUE(terminal.read_until(give_back_screen));
    // Under the pseudo-terminal the program is in a group of its own that
    // the stop may pass over; a continue makes sure either way.
    terminal.send_signal(SIGCONT);
    // Waits for the new picture before typing, so that the key reaches the program after it has
    // continued. The search begins behind the give-back sequence and cannot find the first
    // picture.
    ASSERT_TRUE(terminal.read_until(half));
    terminal.type("k");
    EXPECT_EQ(terminal.finish(), 0);
    // The attributes are not asked for again: the redraw takes the screen and sends the full
    // picture at once. 107 is the code of k.
    EXPECT_EQ(show_bytes(terminal.output_after("<up>")),
              show_bytes(give_back_screen + take_screen + known_screen_bytes() + give_back_screen +
                         "keys:107\r\n"));
}

TEST(TerminalBackend, KeysComeAsCharactersOrAsZeroAndTheScanCode) {
    // A key typed while the backend waits for the terminal's answer is kept.
    ProbeTerminal terminal({"start", "keys:10", "stop"}, 80, 24,
                           {{ask_attributes, "q\x1b[?62;22c"}});
    ASSERT_TRUE(terminal.read_until(ask_attributes));
    const std::string typed[] = {"\x1b[A",    "a",  "\x1bOP", "\x1b", "\x1b[24~",
                                 "\x1b[1;5D", "\r", "\x7f",   "\x1bx"};
    for (const std::string& key : typed) {
        // The pause lets the lone Esc count as a key. Without it the Esc and the F12 sequence
        // after it would arrive as one run of bytes.
        std::this_thread::sleep_for(120ms);
        terminal.type(key);
    }
    EXPECT_EQ(terminal.finish(), 0);
    // Ten keys, with the q from the terminal's answer first. Keys without a character give two
    // numbers, as 0 72 for Up and 0 59 for F1. Esc gives 27 alone, and the \x7f of the Backspace
    // key comes as 8.
    EXPECT_NE(terminal.output().find("keys:113 0 72 97 0 59 27 0 134 0 115 13 8 0 45\r\n"),
              std::string::npos)
        << show_bytes(terminal.output());
}

TEST(TerminalBackend, AWaitingKeyComesFromAPollThatDoesNotWait) {
    ProbeTerminal terminal({"start", "mark:<up>", "nap:300", "poll", "poll", "stop"}, 8, 5);
    ASSERT_TRUE(terminal.read_until("<up>"));
    // Down and z arrive in one write during the nap. Each poll takes one key, so the first gives 0
    // 80 and the second 122, the z left over by the first.
    terminal.type("\x1b[Bz");
    EXPECT_EQ(terminal.finish(), 0);
    EXPECT_NE(terminal.output().find("keys:0 80 122\r\n"), std::string::npos)
        << show_bytes(terminal.output());
}

// A picture larger than one present sends the rest only while no key is
// waiting: a key that came meanwhile is taken first, since its picture will
// replace this one.
TEST(TerminalBackend, TheRestOfAPictureWaitsWhileAKeyIsWaiting) {
    // Every cell a half block of two colours: 32,000 cells, more than one
    // present sends.
    std::vector<std::string> picture = {"start", "fill:0,0,320,200,1"};
    // Even lines get colour 9 and odd ones keep colour 1. With 100 rows for 200 lines each cell
    // covers one line of both, so none can be drawn as a plain blank.
    for (int y = 0; y < 200; y += 2) {
        picture.push_back("fill:0," + std::to_string(y) + ",320," + std::to_string(y + 1) + ",9");
    }
    ProbeTerminal terminal(steps(picture, {"present", "mark:<presented>", "nap:300", "poll",
                                           "mark:<polled>", "wait:2000", "stop"}),
                           320, 100);
    ASSERT_TRUE(terminal.read_until("<presented>"));
    terminal.type("z");
    EXPECT_EQ(terminal.finish(), 0);
    const std::string& out = terminal.output();
    const std::size_t presented = out.find("<presented>");
    const std::size_t polled = out.find("<polled>");
    ASSERT_NE(polled, std::string::npos) << show_bytes(out.substr(presented));
    // The z was waiting all through the nap and the poll, so no part of the picture may come
    // between the marks.
    EXPECT_EQ(show_bytes(out.substr(presented, polled - presented)), "<presented>");
    EXPECT_LT(count_of(out.substr(0, presented), half), 32000u);
    // The rest follows during the wait step, once the poll has taken the key. The exact total
    // shows that no cell was lost or sent twice.
    EXPECT_EQ(count_of(out, half), 32000u);
    EXPECT_NE(out.find("keys:122\r\n"), std::string::npos);
}

TEST(TerminalBackend, WithKeysFromStandardInputTheTerminalIsNotReadForKeys) {
    ProbeTerminal terminal(
        steps(steps({"start:stdin"}, known_screen), {"present", "mark:<up>", "wait:300", "stop"}),
        8, 5);
    ASSERT_TRUE(terminal.read_until("<up>"));
    terminal.type("a");
    EXPECT_EQ(terminal.finish(), 0);
    // The picture and the restore as ever; the answer to the question still
    // came through the terminal.
    EXPECT_EQ(show_bytes(terminal.output()),
              show_bytes(take_screen + ask_attributes + known_screen_bytes() + "<up>" +
                         give_back_screen + "keys:\r\n"));
}

TEST(TerminalBackend, AResizeDrawsThePictureAtTheNewSize) {
    ProbeTerminal terminal(
        steps(steps({"start"}, known_screen), {"present", "mark:<up>", "wait:1500", "stop"}), 8, 5);
    ASSERT_TRUE(terminal.read_until("<up>"));
    terminal.resize(16, 10);
    // The program sends this only at its stop step, so everything drawn after the resize has been
    // collected by then.
    ASSERT_TRUE(terminal.read_until(give_back_screen));
    // 16 by 10 points on rows 3 to 7.
    std::string after = terminal.output_after("<up>");
    // The 14 bytes are the reset, the clearing of the screen and the move to row 3. Five rows of
    // picture in ten leave two above it.
    EXPECT_EQ(show_bytes(after.substr(0, 14)), show_bytes("\x1b[0m\x1b[2J\x1b[3;1H"));
    // Each cell is either a half block or a blank, and the escape sequences hold no blanks, so the
    // two counts add up to the cells drawn.
    EXPECT_EQ(count_of(after, half) + count_of(after, " "), 16u * 5u) << show_bytes(after);
    EXPECT_EQ(terminal.finish(), 0);
}

TEST(TerminalBackend, ATerminalThatDrawsSixelsGetsThePictureAsSixels) {
    // 40 by 14 cells of 8 by 16 pixels hold the screen once, in 13 rows.
    const std::vector<Answer> sixel_terminal = {{ask_attributes, "\x1b[?62;4;22c"}};
    ProbeTerminal terminal(
        steps(steps({"start"}, known_screen), {"present", "mark:<1>", "present", "stop"}), 40, 14,
        sixel_terminal, 8, 16);
    EXPECT_EQ(terminal.finish(), 0);
    const std::string& out = terminal.output();
    // After a 4 in the attributes comes the question for the number of colour registers. This
    // terminal does not answer it, and the second attributes request ends the wait. Sixels are
    // used all the same.
    const std::string asked = take_screen + ask_attributes + "\x1b[?1;1;0S" + ask_attributes;
    EXPECT_EQ(show_bytes(out.substr(0, asked.size())), show_bytes(asked));
    // The first strip holds the blue and the white of the known screen.
    const std::string first_strip =
        "\x1b[0m\x1b[2J\x1b[1;1H\x1bP0;1;0q\"1;1;320;16#1;2;0;0;67#15;2;100;100;100#1";
    EXPECT_EQ(show_bytes(out.substr(asked.size(), first_strip.size())), show_bytes(first_strip));
    // One strip for each row of cells: 200 lines in rows of 16 pixels make 12.5, so 13.
    EXPECT_EQ(count_of(out, "\x1bP0;1;0q"), 13u);
    EXPECT_EQ(count_of(out, half), 0u);
    EXPECT_EQ(show_bytes(terminal.output_after("<1>")), show_bytes(give_back_screen + "keys:\r\n"));
}

TEST(TerminalBackend, SixelsNeedARegisterForEachPaletteEntryAndTheCellSize) {
    struct Case {
        const char* name;
        std::vector<Answer> answers;
        int cell_width_px;
        std::string asked_after_attributes;
    };
    // The first terminal says that it has only 16 registers. The second reports a width of 0 and
    // leaves the question for its text area open. Both get half blocks instead.
    const Case cases[] = {
        {"sixteen registers",
         {{ask_attributes, "\x1b[?62;4c"}, {"\x1b[?1;1;0S", "\x1b[?1;0;16S"}},
         8,
         "\x1b[?1;1;0S\x1b[c"},
        {"no pixel size", {{ask_attributes, "\x1b[?62;4c"}}, 0, "\x1b[?1;1;0S\x1b[14t\x1b[c"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ProbeTerminal terminal(steps(steps({"start"}, known_screen), {"present", "stop"}), 40, 14,
                               c.answers, c.cell_width_px, 16);
        EXPECT_EQ(terminal.finish(), 0);
        EXPECT_EQ(count_of(terminal.output(), "\x1bP"), 0u);
        // The picture starts right behind the last question, so nothing else was asked.
        EXPECT_NE(
            terminal.output().find(ask_attributes + c.asked_after_attributes + "\x1b[0m\x1b[2J"),
            std::string::npos)
            << show_bytes(terminal.output());
        EXPECT_NE(terminal.output().find(half), std::string::npos);
    }

    // The text area's size in pixels, when the terminal tells it, will do.
    ProbeTerminal told(steps(steps({"start"}, known_screen), {"present", "stop"}), 40, 14,
                       {{ask_attributes, "\x1b[?62;4c"}, {"\x1b[14t", "\x1b[4;224;320t"}});
    EXPECT_EQ(told.finish(), 0);
    EXPECT_EQ(count_of(told.output(), "\x1bP0;1;0q"), 13u) << show_bytes(told.output());
}

// Every kitty image command, with its payload left out.
std::string kitty_commands_in(const std::string& out) {
    std::string commands;
    for (std::size_t at = out.find("\x1b_G"); at != std::string::npos;
         at = out.find("\x1b_G", at + 1)) {
        // The semicolon starts the payload; a command without one ends at the Esc of its
        // terminator. Starting one byte on skips the Esc that opens the command.
        const std::size_t end = out.find_first_of(";\x1b", at + 1);
        commands += out.substr(at + 3, end - at - 3) + "|";
    }
    return commands;
}

// Sends a PNG and shows it over 80 by 25 cells in a single piece, as m=0 says that no more
// follows. q=2 keeps the terminal from replying, as a reply would arrive among the typed keys.
const std::string kitty_placement = "a=T,f=100,i=320200,p=1,q=2,C=1,c=80,r=25,z=0,m=0|";
const std::string kitty_give_back = "\x18\x1b\\\x1b_Ga=d,d=I,i=320200,q=2\x1b\\";

TEST(TerminalBackend, AKittyTerminalGetsOneImageForAChangeAndLosesItAtTheEnd) {
    // 80 by 30 cells of 8 by 16 pixels hold the screen twice, in 80 by 25
    // cells from row 3.
    ProbeTerminal terminal(steps(steps({"start"}, known_screen),
                                 {"present", "mark:<1>", "present", "mark:<2>", "stop"}),
                           80, 30, plain_terminal, 8, 16, {{"KITTY_WINDOW_ID", "1"}});
    EXPECT_EQ(terminal.finish(), 0);
    const std::string& out = terminal.output();
    const std::string start = take_screen + ask_attributes + "\x1b[0m\x1b[2J\x1b[3;1H\x1b_G";
    EXPECT_EQ(show_bytes(out.substr(0, start.size())), show_bytes(start));
    // One placement for two presents, and then the removal. Here KITTY_WINDOW_ID tells the backend
    // about the images, not the terminal's answer, which is the plain one.
    EXPECT_EQ(kitty_commands_in(out), kitty_placement + "a=d,d=I,i=320200,q=2|");
    EXPECT_EQ(count_of(out, half), 0u);
    EXPECT_EQ(show_bytes(terminal.output_after("<1>")),
              show_bytes("<2>" + kitty_give_back + give_back_screen + "keys:\r\n"));

    // A signal takes the image off as well.
    ProbeTerminal ended(
        steps(steps({"start"}, known_screen), {"present", "mark:<up>", "keys:1", "stop"}), 80, 30,
        plain_terminal, 8, 16, {{"KITTY_WINDOW_ID", "1"}});
    ASSERT_TRUE(ended.read_until("<up>"));
    // The program may be stopped at any point, so the end by a signal has to send the same closing
    // codes as the normal one.
    ended.send_signal(SIGTERM);
    EXPECT_EQ(ended.finish(), 128 + SIGTERM);
    EXPECT_EQ(show_bytes(ended.output_after("<up>")),
              show_bytes(kitty_give_back + give_back_screen));
}

TEST(TerminalBackend, KittyImagesOnlyOutsideMultiplexersAndWithTheCellSize) {
    struct Case {
        const char* name;
        Environment environment;
        int cell_width_px;
        std::vector<Answer> answers;
        std::string asked;     // after taking the screen
        std::string commands;  // the kitty commands sent
    };
    // Either TERM or KITTY_WINDOW_ID is enough for images, but TMUX overrules them. In the last
    // case the answer of 640 by 480 pixels for 80 by 30 cells again gives cells of 8 by 16.
    const Case cases[] = {
        {"TERM=xterm-kitty",
         {{"TERM", "xterm-kitty"}},
         8,
         plain_terminal,
         ask_attributes,
         kitty_placement + "a=d,d=I,i=320200,q=2|"},
        {"inside tmux",
         {{"KITTY_WINDOW_ID", "1"}, {"TMUX", "/tmp/tmux-1000/default,1,0"}},
         8,
         plain_terminal,
         ask_attributes,
         ""},
        {"plain xterm", {{"TERM", "xterm"}}, 8, plain_terminal, ask_attributes, ""},
        // The terminal tells the size of its text area when the device does not.
        {"no pixel size",
         {{"KITTY_WINDOW_ID", "1"}},
         0,
         {{ask_attributes, "\x1b[?62;22c"}, {"\x1b[14t", "\x1b[4;480;640t"}},
         "\x1b[14t" + ask_attributes,
         kitty_placement + "a=d,d=I,i=320200,q=2|"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ProbeTerminal terminal(steps(steps({"start"}, known_screen), {"present", "stop"}), 80, 30,
                               c.answers, c.cell_width_px, 16, c.environment);
        EXPECT_EQ(terminal.finish(), 0);
        const std::string& out = terminal.output();
        EXPECT_EQ(show_bytes(out.substr(take_screen.size(), c.asked.size())), show_bytes(c.asked));
        EXPECT_EQ(kitty_commands_in(out), c.commands);
        // A background colour is sent only with half blocks, so each case must show exactly one of
        // the two ways of drawing. The payload of an image is base64, which has no semicolon and
        // cannot contain this text.
        EXPECT_EQ(count_of(out, "48;2;") > 0, c.commands.empty()) << "half-block cells";
    }
}

TEST(TerminalBackend, WithoutATerminalItDoesNotStart) {
    ProgramRun run = run_redirected({.program = TERMINAL_PROBE_PATH, .arguments = {"start"}});
    EXPECT_EQ(run.exit_status, 3);
    EXPECT_EQ(run.errors, "standard output is not a terminal\n");
    // The check comes before the first escape sequence, so a redirected output stays empty.
    EXPECT_EQ(run.output, "");
}

}  // namespace
