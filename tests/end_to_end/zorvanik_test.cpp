// The inspector run as a user runs it from a script: the replies and then
// the keys on standard input, the headless screen written as a PNG when the
// program leaves it, everything printed on standard output. Each picture is
// checked point by point against what the data file and its palette give.
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <utility>

#include "support/png_image.h"
#include "support/process.h"
#include "support/scattered_bytes.h"
#include "support/terminal_screen.h"

namespace {

// ---- What the screen must show: the drawings replayed on the file's bytes.

constexpr int screen_width = 320;
constexpr int screen_height = 200;

struct Channels {
    int red, green, blue;  // 6-bit display channels
};

class ExpectedScreen {
  public:
    explicit ExpectedScreen(const std::string& file) : file_(file) {}

    void load_palette(long long location) {
        for (int entry = 0; entry < 256; ++entry) {
            const int word =
                byte_at(location + 2 * entry) * 256 + byte_at(location + 2 * entry + 1);
            palette_[entry] = {2 * (word & 31) + 1, 2 * ((word >> 5) & 31) + 1,
                               2 * ((word >> 10) & 31) + 1};
        }
    }

    // Whole widths only; a width of 1 or less puts one pixel on a row.
    void draw_linear(long long header, int width) {
        const long long per_row = width <= 1 ? 1 : width;
        for (long long i = 0;; ++i) {
            const long long position = header + 1 + i;
            const long long row = i / per_row;
            if (position > size() || row >= screen_height) break;
            set_point(i % per_row, row, byte_at(position));
        }
    }

    void draw_tiles(long long header, int width) {
        long long tiles_per_row = 0;
        while (tiles_per_row == 0 || 8 * tiles_per_row < width) ++tiles_per_row;
        for (long long tile = 0;; ++tile) {
            const long long first = header + 1 + 64 * tile;
            const long long tile_row = 8 * (tile / tiles_per_row);
            if (first > size() || tile_row >= screen_height) break;
            const long long tile_column = 8 * (tile % tiles_per_row);
            for (int k = 0; k < 64; ++k)
                set_point(tile_column + k % 8, tile_row + k / 8, byte_at(first + k));
        }
    }

    std::uint8_t point(int x, int y) const { return points_[y * screen_width + x]; }
    Channels colour_of(int index) const { return palette_[index]; }

    // As the snapshot writes it: each 6-bit channel c as (c * 255 + 31) / 63.
    RgbImage picture() const {
        RgbImage image{screen_width, screen_height, {}};
        for (std::uint8_t index : points_) {
            const Channels c = palette_[index];
            for (int channel : {c.red, c.green, c.blue})
                image.rgb.push_back(static_cast<std::uint8_t>((channel * 255 + 31) / 63));
        }
        return image;
    }

  private:
    long long size() const { return static_cast<long long>(file_.size()); }
    int byte_at(long long position) const {
        return position >= 1 && position <= size() ? static_cast<std::uint8_t>(file_[position - 1])
                                                   : 0;
    }
    void set_point(long long x, long long y, int index) {
        if (x < screen_width && y < screen_height)
            points_[y * screen_width + x] = static_cast<std::uint8_t>(index);
    }

    const std::string& file_;
    std::array<std::uint8_t, screen_width * screen_height> points_{};
    std::array<Channels, 256> palette_{};
};

// The first point at which two pictures differ, or empty when they agree.
std::string first_difference(const RgbImage& actual, const RgbImage& expected) {
    if (actual.width != expected.width || actual.height != expected.height)
        return "the sizes differ";
    for (std::size_t i = 0; i < expected.rgb.size(); ++i) {
        if (actual.rgb[i] != expected.rgb[i]) {
            const std::size_t point = i / 3;
            return "point (" + std::to_string(point % screen_width) + ", " +
                   std::to_string(point / screen_width) + ") channel " + std::to_string(i % 3) +
                   ": " + std::to_string(actual.rgb[i]) + " instead of " +
                   std::to_string(expected.rgb[i]);
        }
    }
    return {};
}

// ---- The data files.

// 69,000 bytes: a palette of 256 distinct colour words at position 1, then
// scattered bytes; enough for a full screen from every header up to 5,000.
std::string picture_file() {
    std::string bytes = scattered_bytes(69000, 7);
    for (int entry = 0; entry < 256; ++entry) {
        const int word = (entry * 0x0123 + 0x0421) & 0x7FFF;
        bytes[2 * entry] = static_cast<char>(word >> 8);
        bytes[2 * entry + 1] = static_cast<char>(word & 0xFF);
    }
    return bytes;
}

// ---- Running the inspector.

const std::string banner =
    "\r\n(zorvanik\x1b) - image converter.\r\nVersion 0.3 - By the Zorvanik suite\r\n\r\n";

struct Session {
    std::string argument = "PIC.DAT";
    std::string palette_reply = "1";
    std::string width_reply = "320";
    std::string keys;
};

struct Outcome {
    ProgramRun run;
    std::optional<RgbImage> snapshot;
};

class InspectorTest : public ::testing::Test {
  protected:
    void write_data(const std::string& bytes, const std::string& name = "PIC.DAT") {
        write_file(directory_.file(name), bytes);
    }

    Outcome run(const Session& session) {
        const std::string snapshot = directory_.file("screen.png");
        std::filesystem::remove(snapshot);
        ProgramCall call{
            .program = zorvanik_path(),
            .arguments = {session.argument},
            .input = session.palette_reply + "\r" + session.width_reply + "\r" + session.keys,
            .environment = {{"ZORVANIK_DISPLAY", "headless"}, {"ZORVANIK_SNAPSHOT", snapshot}},
            .directory = directory_.path()};
        if (session.argument.empty()) call.arguments.clear();
        Outcome outcome{run_redirected(call), read_rgb_png(snapshot)};
        EXPECT_EQ(outcome.run.exit_status, 0)
            << show_bytes(outcome.run.output) << outcome.run.errors;
        return outcome;
    }

    // What start-up prints up to the graphics screen.
    static std::string start_lines(const std::string& name, const std::string& size,
                                   const Session& session) {
        return banner + "Opening " + name + "\r\nSize : " + size +
               "\r\n\r\nPallete location :" + session.palette_reply +
               "\r\nWidth :" + session.width_reply + "\r\n";
    }

    static std::string status_lines(const std::string& palette, const std::string& header,
                                    const std::string& width) {
        return "Pallete:" + palette + "\r\nHeader :" + header + "\r\nWidth  :" + width + "\r\n";
    }

    static void expect_picture(const Outcome& outcome, const ExpectedScreen& expected) {
        ASSERT_TRUE(outcome.snapshot.has_value()) << "no snapshot was written";
        EXPECT_EQ(first_difference(*outcome.snapshot, expected.picture()), "");
    }

    ScopedTempDir directory_;
};

// ---- The first view and the header keys.

TEST_F(InspectorTest, FirstViewFillsTheScreenFromHeaderZeroAtWidth320) {
    const std::string data = picture_file();
    write_data(data);
    const Session session;
    const Outcome outcome = run(session);
    EXPECT_EQ(outcome.run.output,
              start_lines("PIC.DAT", " 69000 ", session) + status_lines(" 1 ", " 0 ", " 320 "))
        << show_bytes(outcome.run.output);
    ExpectedScreen expected(data);
    expected.load_palette(1);
    expected.draw_linear(0, 320);
    expect_picture(outcome, expected);
}

TEST_F(InspectorTest, HeaderKeysRedrawOnlyWhenTheHeaderChangesAndStopAtZero) {
    const std::string data = picture_file();
    write_data(data);
    // a and A at 0 are clamped back and draw nothing, X is no command, the
    // rest move by 1, 20, a row, ten rows and a screen. x leaves the header
    // 5,000 bytes before the end: those fill the top rows, the rest stays.
    const Session session{.keys = "aAXDAdaSWswx"};
    const Outcome outcome = run(session);
    std::string expected_output = start_lines("PIC.DAT", " 69000 ", session);
    ExpectedScreen expected(data);
    expected.load_palette(1);
    for (const char* header :
         {" 0 ", " 1 ", " 0 ", " 20 ", " 0 ", " 320 ", " 0 ", " 3200 ", " 0 ", " 64000 "}) {
        expected_output += status_lines(" 1 ", header, " 320 ");
        expected.draw_linear(std::stoll(header), 320);
    }
    EXPECT_EQ(outcome.run.output, expected_output) << show_bytes(outcome.run.output);
    expect_picture(outcome, expected);
}

TEST_F(InspectorTest, WidthKeysReprintTheirLineAndTakeEffectAtTheNextHeaderChange) {
    const std::string data = picture_file();
    write_data(data);
    const Session session{.keys = "///D**A"};
    const Outcome outcome = run(session);
    const std::string expected_output = start_lines("PIC.DAT", " 69000 ", session) +
                                        status_lines(" 1 ", " 0 ", " 320 ") + "Width  : 321 \r\n" +
                                        "Width  : 322 \r\n" + "Width  : 323 \r\n" +
                                        status_lines(" 1 ", " 1 ", " 323 ") + "Width  : 322 \r\n" +
                                        "Width  : 321 \r\n" + status_lines(" 1 ", " 0 ", " 321 ");
    EXPECT_EQ(outcome.run.output, expected_output) << show_bytes(outcome.run.output);
    ExpectedScreen expected(data);
    expected.load_palette(1);
    expected.draw_linear(0, 320);
    expected.draw_linear(1, 323);
    expected.draw_linear(0, 321);
    expect_picture(outcome, expected);
}

// ---- The palette keys.

TEST_F(InspectorTest, PaletteKeysReloadThePaletteAndKeepThePoints) {
    const std::string data = picture_file();
    write_data(data);
    struct Case {
        std::string keys;
        std::string lines;  // after the first status lines
        long long location;
    };
    const Case cases[] = {
        {"+", "Pallete: 2 \r\n", 2},
        // 1 - 1 is 0, which the load raises to 1 again.
        {"+--", "Pallete: 2 \r\nPallete: 1 \r\nPallete: 1 \r\n", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        const Session session{.keys = c.keys};
        const Outcome outcome = run(session);
        EXPECT_EQ(outcome.run.output, start_lines("PIC.DAT", " 69000 ", session) +
                                          status_lines(" 1 ", " 0 ", " 320 ") + c.lines)
            << show_bytes(outcome.run.output);
        ExpectedScreen expected(data);
        expected.load_palette(c.location);
        expected.draw_linear(0, 320);
        expect_picture(outcome, expected);
    }
    // The shifted palette really shows other colours on the same points.
    ExpectedScreen at_one(data);
    at_one.load_palette(1);
    at_one.draw_linear(0, 320);
    ExpectedScreen at_two(data);
    at_two.load_palette(2);
    at_two.draw_linear(0, 320);
    EXPECT_NE(first_difference(at_one.picture(), at_two.picture()), "");
}

TEST_F(InspectorTest, GoSetsThePaletteLocationToTheHeaderWithoutLoadingIt) {
    const std::string data = picture_file();
    write_data(data);
    // g at header 320 changes nothing visible; the next drawing shows the
    // new location, and + loads the palette from 321.
    const Session session{.keys = "SgD+"};
    const Outcome outcome = run(session);
    EXPECT_EQ(outcome.run.output, start_lines("PIC.DAT", " 69000 ", session) +
                                      status_lines(" 1 ", " 0 ", " 320 ") +
                                      status_lines(" 1 ", " 320 ", " 320 ") +
                                      status_lines(" 320 ", " 321 ", " 320 ") + "Pallete: 321 \r\n")
        << show_bytes(outcome.run.output);
    ExpectedScreen expected(data);
    expected.load_palette(321);
    expected.draw_linear(321, 320);
    expect_picture(outcome, expected);

    // g alone: the palette stays as it was loaded from 1.
    const Outcome alone = run({.keys = "Sg"});
    ExpectedScreen unchanged(data);
    unchanged.load_palette(1);
    unchanged.draw_linear(320, 320);
    expect_picture(alone, unchanged);
}

// ---- The tile view.

TEST_F(InspectorTest, TilesCoverThePictureTwoARowAtWidth12AndReadZerosPastTheEnd) {
    // 1,000 bytes make 15 whole tiles and a 16th of 40 bytes and 24 zeros.
    const std::string data = picture_file().substr(0, 1000);
    write_data(data);
    struct Case {
        std::string keys;
        std::string lines;  // after the first status lines
        bool linear_again;  // a header change after the tiles
    };
    const Case cases[] = {
        {"b", "", false},
        {"bb", "", false},
        // The linear view comes back at the next header change, and leaves
        // the tiles' columns 12 to 15 as they were.
        {"BD", "Pallete: 1 \r\nHeader : 1 \r\nWidth  : 12 \r\n", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        const Session session{.width_reply = "12", .keys = c.keys};
        const Outcome outcome = run(session);
        EXPECT_EQ(outcome.run.output, start_lines("PIC.DAT", " 1000 ", session) +
                                          status_lines(" 1 ", " 0 ", " 12 ") + c.lines)
            << show_bytes(outcome.run.output);
        ExpectedScreen expected(data);
        expected.load_palette(1);
        expected.draw_linear(0, 12);
        expected.draw_tiles(0, 12);
        if (c.linear_again) expected.draw_linear(1, 12);
        expect_picture(outcome, expected);
    }
    // The 16th tile is the second of the eighth row of tiles: its last 24
    // points (x 8 to 15, y 61 to 63) read past the end and show entry 0
    // where the linear view had drawn other bytes.
    ExpectedScreen linear_only(data);
    linear_only.draw_linear(0, 12);
    EXPECT_NE(linear_only.point(8, 61), 0);
    ExpectedScreen tiled(data);
    tiled.draw_linear(0, 12);
    tiled.draw_tiles(0, 12);
    EXPECT_EQ(tiled.point(8, 61), 0);
}

// ---- A header beyond the end, and the ways out.

TEST_F(InspectorTest, HeaderBeyondTheEndLeavesTheOldPictureWithFreshStatusLines) {
    const std::string data = picture_file().substr(0, 1000);
    write_data(data);
    const Session session{.keys = "x"};
    const Outcome outcome = run(session);
    EXPECT_EQ(outcome.run.output, start_lines("PIC.DAT", " 1000 ", session) +
                                      status_lines(" 1 ", " 0 ", " 320 ") +
                                      status_lines(" 1 ", " 64000 ", " 320 "))
        << show_bytes(outcome.run.output);
    ExpectedScreen expected(data);
    expected.load_palette(1);
    expected.draw_linear(0, 320);
    expect_picture(outcome, expected);
}

TEST_F(InspectorTest, QuitKeysEndAtOnceFromEitherView) {
    const std::string data = picture_file();
    write_data(data);
    struct Case {
        std::string keys;
        bool tiles;
    };
    // The keys after q or Q are never taken.
    const Case cases[] = {{"qD", false}, {"QD", false}, {"bqD", true}, {"bQD", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        const Session session{.keys = c.keys};
        const Outcome outcome = run(session);
        EXPECT_EQ(outcome.run.output, start_lines("PIC.DAT", " 69000 ", session) +
                                          status_lines(" 1 ", " 0 ", " 320 ") + "\r\n")
            << show_bytes(outcome.run.output);
        ExpectedScreen expected(data);
        expected.load_palette(1);
        expected.draw_linear(0, 320);
        if (c.tiles) expected.draw_tiles(0, 320);
        expect_picture(outcome, expected);
    }
}

// A script that keeps the input open reads the status lines of its last key
// while the inspector waits for the next one.
TEST_F(InspectorTest, StatusLinesOfTheLastKeyReachARedirectedOutputWhileKeysAreAwaited) {
    write_data(picture_file());
    int input[2], output[2];
    ASSERT_EQ(pipe(input), 0);
    ASSERT_EQ(pipe(output), 0);
    const pid_t child = fork();
    if (child == 0) {
        dup2(input[0], 0);
        dup2(output[1], 1);
        for (int fd : {input[0], input[1], output[0], output[1]}) close(fd);
        setsid();
        if (chdir(directory_.path().c_str()) != 0) _exit(127);
        setenv("ZORVANIK_DISPLAY", "headless", 1);
        execl(zorvanik_path().c_str(), zorvanik_path().c_str(), "PIC.DAT",
              static_cast<char*>(nullptr));
        _exit(127);
    }
    close(input[0]);
    close(output[1]);
    signal(SIGPIPE, SIG_IGN);
    const std::string keys = "1\r320\rD";
    ASSERT_EQ(write(input[1], keys.data(), keys.size()), static_cast<ssize_t>(keys.size()));
    const std::string awaited = status_lines(" 1 ", " 1 ", " 320 ");
    std::string received;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (received.find(awaited) == std::string::npos &&
           std::chrono::steady_clock::now() < deadline) {
        pollfd readable{output[0], POLLIN, 0};
        if (poll(&readable, 1, 100) <= 0) continue;
        char buffer[4096];
        const ssize_t count = read(output[0], buffer, sizeof buffer);
        if (count <= 0) break;
        received.append(buffer, static_cast<std::size_t>(count));
    }
    close(input[1]);
    int status = 0;
    waitpid(child, &status, 0);
    close(output[0]);
    EXPECT_NE(received.find(awaited), std::string::npos) << show_bytes(received);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

// ---- Pictures that waiting keys replace.

// Keys typed ahead, each sequence with and without the pictures that a
// waiting key replaces at once, and the views that the next key's view
// covers: the same output bytes, the same snapshot, the same end. Every
// key of a sequence but the last is waiting while the one before it is
// handled.
TEST_F(InspectorTest, SkippingReplacedPicturesChangesNoOutputByteNorTheSnapshot) {
    using namespace std::string_literals;
    write_data(picture_file());
    struct Case {
        std::string width_reply;
        std::string keys;
        int exit_status = 0;
    };
    const Case cases[] = {
        {"320", "DDDDDDDDDDAAAAAq"},
        {"320", "SSSWWdd/D//A*a"},
        {"320", "+-+gD+bSBbDq"},
        {"320", "xSSWdX\0D--+q"s},
        {"320", "aaaaaDsswwDD"},
        // Held keys; towards the end of the file a view further on covers
        // less than the one before, and from x on nothing at all.
        {"320", std::string(25, 'S') + "q"},
        {"320", "sssssssswwwwwwwwq"},
        {"320", "xxxWWWwwAAx"},
        {"320", std::string(40, 'd') + std::string(40, 'a')},
        // Widths of one pixel a row and of 101, changed between the keys.
        {"0", "ddddddddddaaaaaDDD"},
        {"-5", "SSSSWWWWx"},
        {"100.5", "SSSS/SS/S*S*WWWW"},
        // Columns beyond 65,535 land on the screen again.
        {"65600", "ddddaaaaDA"},
        // The next key's step overflows: that view is drawn before the
        // failure report (6 "Overflow").
        {"1E38", "DDxD", 6},
        // Keys that move no header between the header keys, and a quit right
        // after one.
        {"320", "SgSSbSS+SS-SBSq"},
        {"320", "SSq"},
        {"320", "Sq"},
        // A key that the raise to 0 undoes draws nothing after it.
        {"320", "SSbWWAAq"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width_reply + ": " + show_bytes(c.keys));
        const Session session{.width_reply = c.width_reply, .keys = c.keys};
        const std::string snapshot = directory_.file("screen.png");
        Outcome outcomes[2];
        for (int every = 0; every < 2; ++every) {
            std::filesystem::remove(snapshot);
            ProgramCall call{
                .program = zorvanik_path(),
                .arguments = {session.argument},
                .input = session.palette_reply + "\r" + session.width_reply + "\r" + session.keys,
                .environment = {{"ZORVANIK_DISPLAY", "headless"}, {"ZORVANIK_SNAPSHOT", snapshot}},
                .directory = directory_.path()};
            if (every == 1) call.environment["ZORVANIK_PRESENT"] = "every";
            outcomes[every] = {run_redirected(call), read_rgb_png(snapshot)};
        }
        EXPECT_EQ(outcomes[0].run.exit_status, c.exit_status);
        EXPECT_EQ(outcomes[0].run.exit_status, outcomes[1].run.exit_status);
        EXPECT_EQ(show_bytes(outcomes[0].run.output), show_bytes(outcomes[1].run.output));
        ASSERT_TRUE(outcomes[0].snapshot && outcomes[1].snapshot);
        EXPECT_EQ(first_difference(*outcomes[0].snapshot, *outcomes[1].snapshot), "");
    }
}

// The inspector on a pseudo-terminal of 80 by 25 with the terminal display,
// answering the questions that the console and the display ask as a
// terminal without sixels would.
class InspectorTerminal {
  public:
    InspectorTerminal(const std::string& directory, bool every_picture) {
        winsize size{};
        size.ws_col = 80;
        size.ws_row = 25;
        child_ = forkpty(&master_, nullptr, nullptr, &size);
        if (child_ == 0) {
            if (chdir(directory.c_str()) != 0) _exit(127);
            setenv("ZORVANIK_DISPLAY", "terminal", 1);
            setenv("TERM", "xterm-256color", 1);
            for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "KITTY_WINDOW_ID", "TMUX", "STY",
                                     "ZORVANIK_PRESENT"})
                unsetenv(name);
            if (every_picture) setenv("ZORVANIK_PRESENT", "every", 1);
            execl(zorvanik_path().c_str(), zorvanik_path().c_str(), "PIC.DAT",
                  static_cast<char*>(nullptr));
            _exit(127);
        }
    }
    ~InspectorTerminal() {
        if (child_ > 0) {
            kill(child_, SIGKILL);
            waitpid(child_, nullptr, 0);
        }
        if (master_ >= 0) close(master_);
    }

    void type(const std::string& keys) {
        ASSERT_EQ(write(master_, keys.data(), keys.size()), static_cast<ssize_t>(keys.size()));
    }

    // Reads until `text` has come, or until nothing has come for `quiet`
    // when the text is empty.
    void read_until(const std::string& text,
                    std::chrono::milliseconds quiet = std::chrono::milliseconds(1500)) {
        const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (std::chrono::steady_clock::now() < give_up) {
            if (!text.empty() && output_.find(text) != std::string::npos) return;
            pollfd readable{master_, POLLIN, 0};
            if (poll(&readable, 1, static_cast<int>(quiet.count())) <= 0) {
                if (text.empty()) return;
                continue;
            }
            char buffer[65536];
            const ssize_t count = read(master_, buffer, sizeof buffer);
            if (count <= 0) return;
            const std::size_t scanned = output_.size() >= 3 ? output_.size() - 3 : 0;
            output_.append(buffer, static_cast<std::size_t>(count));
            for (const auto& [question, reply] :
                 {std::pair<std::string, std::string>{"\x1b[6n", "\x1b[25;1R"},
                  std::pair<std::string, std::string>{"\x1b[c", "\x1b[?62;22c"}}) {
                for (std::size_t at = scanned;
                     (at = output_.find(question, at)) != std::string::npos; ++at)
                    type(reply);
            }
        }
    }

    const std::string& output() const { return output_; }

    int finish() {
        read_until("keys that never come", std::chrono::milliseconds(100));
        int status = 0;
        waitpid(child_, &status, 0);
        child_ = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }

  private:
    int master_ = -1;
    pid_t child_ = -1;
    std::string output_;
};

// On a terminal, keys typed at once skip the pictures between them, and
// the views that the next key's view covers; once they are done, the
// picture on the terminal is the one that drawing and showing every
// picture leaves. The second sequence ends near the end of the file,
// where views further on cover less.
TEST_F(InspectorTest, OnATerminalKeysTypedAtOnceEndInTheSameLastPicture) {
    write_data(picture_file());
    struct Case {
        std::string keys;
        std::string header_line;
    };
    const Case cases[] = {
        {"SSSSSDDDDDWWW/D", "Header : 646 "},
        {"sssssSSSSSWWWWWaaaaaDDDDD", "Header : 15905 "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        std::string last_pictures[2];
        for (int every = 0; every < 2; ++every) {
            InspectorTerminal terminal(directory_.path(), every == 1);
            terminal.read_until("Pallete location :");
            terminal.type("1\r");
            terminal.read_until("Width :");
            terminal.type("320\r");
            terminal.read_until("");
            terminal.type(c.keys);
            terminal.read_until("");
            TerminalScreen screen(80, 25);
            screen.apply(terminal.output());
            last_pictures[every] = screen.dump();
            terminal.type("q");
            EXPECT_EQ(terminal.finish(), 0);
        }
        EXPECT_NE(last_pictures[0].find(c.header_line), std::string::npos) << last_pictures[0];
        EXPECT_EQ(last_pictures[0], last_pictures[1]);
    }
}

// With the output in a file and the keys typed at a terminal, the keys come
// through the headless screen's own keyboard: keys typed at once give the
// same output file and the same snapshot as drawing every view.
TEST_F(InspectorTest, KeysTypedAtATerminalWhileTheOutputGoesToAFileEndTheSameWay) {
    write_data(picture_file());
    // The views from x on end near the end of the file, where a view further
    // on covers less.
    const std::string keys = "SSSSSSSSSSDDDDDWWWWWaaaaxSSSSAAAA";
    std::string outputs[2];
    std::optional<RgbImage> snapshots[2];
    for (int every = 0; every < 2; ++every) {
        const std::string output = directory_.file("output.txt");
        const std::string snapshot = directory_.file("screen.png");
        // The last run's output must not answer the waits of this one.
        std::filesystem::remove(output);
        std::filesystem::remove(snapshot);
        int master = -1;
        const pid_t child = forkpty(&master, nullptr, nullptr, nullptr);
        if (child == 0) {
            if (chdir(directory_.path().c_str()) != 0) _exit(127);
            if (!freopen(output.c_str(), "wb", stdout)) _exit(127);
            setenv("ZORVANIK_DISPLAY", "headless", 1);
            setenv("ZORVANIK_SNAPSHOT", snapshot.c_str(), 1);
            unsetenv("ZORVANIK_PRESENT");
            if (every == 1) setenv("ZORVANIK_PRESENT", "every", 1);
            execl(zorvanik_path().c_str(), zorvanik_path().c_str(), "PIC.DAT",
                  static_cast<char*>(nullptr));
            _exit(127);
        }
        ASSERT_GT(child, 0);
        // Waits until the output file holds `text`.
        const auto wait_for_output = [&](const std::string& text) {
            const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(20);
            while (read_file(output).find(text) == std::string::npos &&
                   std::chrono::steady_clock::now() < give_up) {
                // The terminal's echo and questions are not looked at.
                char buffer[4096];
                pollfd readable{master, POLLIN, 0};
                if (poll(&readable, 1, 20) > 0 && read(master, buffer, sizeof buffer) < 0) break;
            }
        };
        const auto type = [&](const std::string& text) {
            ASSERT_EQ(write(master, text.data(), text.size()), static_cast<ssize_t>(text.size()));
        };
        type("1\r");
        wait_for_output("Width :");
        type("320\r");
        wait_for_output("Header : 0 ");
        type(keys);
        wait_for_output("Header : 66801 ");
        type("q");
        int status = 0;
        const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (waitpid(child, &status, WNOHANG) == 0) {
            if (std::chrono::steady_clock::now() > give_up) {
                kill(child, SIGKILL);
                waitpid(child, &status, 0);
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        close(master);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        outputs[every] = read_file(output);
        snapshots[every] = read_rgb_png(snapshot);
    }
    EXPECT_NE(outputs[0].find("Header : 66801 \r\nWidth  : 320 \r\n\r\n"), std::string::npos)
        << show_bytes(outputs[0]);
    EXPECT_EQ(show_bytes(outputs[0]), show_bytes(outputs[1]));
    ASSERT_TRUE(snapshots[0] && snapshots[1]);
    EXPECT_EQ(first_difference(*snapshots[0], *snapshots[1]), "");
}

// ---- Start-up.

TEST_F(InspectorTest, EmptyCommandLinePrintsSixLinesAndTouchesNeitherFilesNorScreen) {
    const Outcome outcome = run({.argument = "", .keys = "q"});
    EXPECT_EQ(outcome.run.output, banner + "Usage : zorvanik.exe [filename]\r\n\r\n")
        << show_bytes(outcome.run.output);
    EXPECT_FALSE(outcome.snapshot.has_value()) << "the graphics screen was entered";
    EXPECT_TRUE(std::filesystem::is_empty(directory_.path()));
}

TEST_F(InspectorTest, LowerCaseNameIsShownAndOpenedInUpperCase) {
    const std::string data = picture_file().substr(0, 5000);
    write_data(data, "pic.dat");
    const Session session{.argument = "pic.dat"};
    const Outcome outcome = run(session);
    EXPECT_EQ(outcome.run.output,
              start_lines("PIC.DAT", " 5000 ", session) + status_lines(" 1 ", " 0 ", " 320 "))
        << show_bytes(outcome.run.output);
    ExpectedScreen expected(data);
    expected.load_palette(1);
    expected.draw_linear(0, 320);
    expect_picture(outcome, expected);
    EXPECT_FALSE(std::filesystem::exists(directory_.file("PIC.DAT")));
}

TEST_F(InspectorTest, MissingFileIsCreatedEmptyAndDrawsNothing) {
    const Session session{.argument = "new.dat", .keys = "dsx+b"};
    const Outcome outcome = run(session);
    EXPECT_EQ(outcome.run.output.substr(0, start_lines("NEW.DAT", " 0 ", session).size()),
              start_lines("NEW.DAT", " 0 ", session))
        << show_bytes(outcome.run.output);
    ASSERT_TRUE(std::filesystem::exists(directory_.file("NEW.DAT")));
    EXPECT_EQ(std::filesystem::file_size(directory_.file("NEW.DAT")), 0u);
    // Every entry reads two zero bytes: channels 1, 1, 1 on every point.
    const std::string empty;
    ExpectedScreen expected(empty);
    expected.load_palette(1);
    EXPECT_EQ(expected.colour_of(0).red, 1);
    expect_picture(outcome, expected);
}

TEST_F(InspectorTest, PaletteLocationBelowOneBecomesOne) {
    const std::string data = picture_file();
    write_data(data);
    for (const char* reply : {"0", "-5", ".5", ""}) {
        SCOPED_TRACE(reply);
        const Session session{.palette_reply = reply};
        const Outcome outcome = run(session);
        EXPECT_EQ(outcome.run.output,
                  start_lines("PIC.DAT", " 69000 ", session) + status_lines(" 1 ", " 0 ", " 320 "))
            << show_bytes(outcome.run.output);
        ExpectedScreen expected(data);
        expected.load_palette(1);
        expected.draw_linear(0, 320);
        expect_picture(outcome, expected);
    }
}

TEST_F(InspectorTest, WidthOfZeroOrBelowPutsOnePixelOnEachRow) {
    const std::string data = picture_file();
    write_data(data);
    struct Case {
        const char* reply;
        const char* shown;
    };
    for (const Case c : {Case{"0", " 0 "}, Case{"-5", "-5 "}, Case{"", " 0 "}}) {
        SCOPED_TRACE(c.reply);
        const Session session{.width_reply = c.reply};
        const Outcome outcome = run(session);
        EXPECT_EQ(outcome.run.output,
                  start_lines("PIC.DAT", " 69000 ", session) + status_lines(" 1 ", " 0 ", c.shown))
            << show_bytes(outcome.run.output);
        ExpectedScreen expected(data);
        expected.load_palette(1);
        expected.draw_linear(0, 0);  // a single column: bytes 1 to 200 at x 0
        expect_picture(outcome, expected);
    }
}

}  // namespace
