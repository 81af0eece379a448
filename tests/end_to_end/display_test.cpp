/*
 * Runs the display driver as a child process and judges it from outside, by its exit status, its
 * two output streams and the PNG snapshot it leaves. The driver's arguments are steps that it
 * carries out in order, its keys come from redirected input or a terminal, and environment
 * variables choose the display. Most tests go through drive(), and those that draw the scene and
 * ask for a snapshot check it with expect_scene().
 */
#include <gtest/gtest.h>

#include <regex>

#include "support/png_image.h"
#include "support/process.h"

namespace {

// The driver with redirected input and output; no graphical display unless
// a test names one.
ProgramRun drive(std::vector<std::string> steps, std::string input,
                 std::map<std::string, std::string> environment = {}) {
    // emplace leaves a key that is already there alone, so a value given by the test wins and only
    // the missing ones become empty.
    environment.emplace("DISPLAY", "");
    environment.emplace("WAYLAND_DISPLAY", "");
    environment.emplace("ZORVANIK_DISPLAY", "");
    return run_redirected({.program = display_driver_path(),
                           .arguments = std::move(steps),
                           .input = std::move(input),
                           .environment = std::move(environment)});
}

// The driver's scene: a white frame around bands of every palette index.
void expect_scene(const std::string& path) {
    // A failed ASSERT leaves only this function, and the calling test goes on. The size checks
    // must come before at(), whose index counts on rows of 320 pixels: (5, 33) is pixel 33 * 320 +
    // 5 = 10565, at byte 31695.
    std::optional<RgbImage> image = read_rgb_png(path);
    ASSERT_TRUE(image.has_value()) << path;
    ASSERT_EQ(image->width, 320);
    ASSERT_EQ(image->height, 200);
    auto at = [&](int x, int y) {
        const std::uint8_t* p = &image->rgb[static_cast<std::size_t>(y * 320 + x) * 3];
        return (p[0] << 16) | (p[1] << 8) | p[2];
    };
    EXPECT_EQ(at(0, 0), 0xFFFFFF);
    EXPECT_EQ(at(319, 199), 0xFFFFFF);
    EXPECT_EQ(at(5, 5), 0x000000);      // index 0
    EXPECT_EQ(at(25, 5), 0x0000AA);     // index 1
    EXPECT_EQ(at(5, 33), 0x0000FF);     // index 32
    EXPECT_EQ(at(305, 195), 0x000000);  // index 255
}

// In this grammar [^] matches line ends too, which a dot does not, so any output may come before
// the report. regex_match takes the whole text, so nothing may follow the report.
const std::regex illegal_function_call_report(
    "[^]*\r\nIllegal function call in module DRIVER   at address [0-9A-F]{4}:[0-9A-F]{4}\r\n");

TEST(DisplayDriver, KeysComeFromRedirectedInputAndItsEndEndsTheProgram) {
    ScopedTempDir directory;
    const std::string snapshot = directory.file("end.png");
    // The explicit length 4 keeps the zero byte in the input; without it the string would stop
    // after "ab". The zero byte and the H arrive as two keys, 0 and 72. Then the input ends within
    // the keys step, so the last print is not reached, and the status is still 0.
    ProgramRun run = drive(
        {"print:hello", "graphics", "scene", "cursor:19,20", "print:Status", "keys", "print:never"},
        std::string("ab\0H", 4), {{"ZORVANIK_SNAPSHOT", snapshot}});
    EXPECT_EQ(run.exit_status, 0);
    EXPECT_EQ(run.errors, "key 97\nkey 98\nkey 0\nkey 72\n");
    // Redirected, the status text goes to the output, not onto the picture.
    EXPECT_EQ(run.output, "hello\r\nStatus\r\n");
    // The program ended while the graphics screen was in use.
    expect_scene(snapshot);
}

TEST(DisplayDriver, LeavingTheGraphicsScreenWritesTheSnapshotAndGivesFortyColumns) {
    ScopedTempDir directory;
    const std::string snapshot = directory.file("left.png");
    // Here q (113) ends the keys step before the input runs out, so the print after it still runs.
    // Its 41 characters are one more than a row of forty holds, yet redirected output must show
    // them without a break.
    ProgramRun run = drive({"graphics", "scene", "keys", "print:" + std::string(41, 'x')}, "q",
                           {{"ZORVANIK_SNAPSHOT", snapshot}});
    EXPECT_EQ(run.exit_status, 0);
    EXPECT_EQ(run.errors, "key 113\n");
    EXPECT_EQ(run.output, std::string(41, 'x') + "\r\n");
    expect_scene(snapshot);
}

TEST(DisplayDriver, UnknownDisplayNameFailsWithItsReason) {
    ProgramRun run =
        drive({"print:before", "graphics", "print:never"}, "", {{"ZORVANIK_DISPLAY", "vga"}});
    EXPECT_EQ(run.exit_status, 5);
    EXPECT_EQ(run.errors,
              "display: unknown ZORVANIK_DISPLAY value \"vga\" (window, terminal or headless)\n");
    EXPECT_TRUE(std::regex_match(run.output, illegal_function_call_report))
        << show_bytes(run.output);
    // What was printed before the failure must not be lost: "before" and its line end are 8 bytes.
    EXPECT_EQ(run.output.substr(0, 8), "before\r\n");
}

TEST(DisplayDriver, FailureOnTheGraphicsScreenStillLeavesItsPicture) {
    ScopedTempDir directory;
    const std::string snapshot = directory.file("failed.png");
    // The palette step fails after the scene is drawn, so the snapshot must show the scene with
    // its colours unchanged.
    ProgramRun run = drive({"graphics", "scene", "palette:1,64", "print:never"}, "",
                           {{"ZORVANIK_SNAPSHOT", snapshot}});
    EXPECT_EQ(run.exit_status, 5);
    EXPECT_TRUE(std::regex_match(run.output, illegal_function_call_report))
        << show_bytes(run.output);
    expect_scene(snapshot);
}

TEST(DisplayDriver, WithoutAGraphicalDisplayARedirectedRunIsHeadless) {
    // SDL's dummy driver is no display unless asked for by name.
    const std::map<std::string, std::string> environments[] = {
        {},
        {{"DISPLAY", ":77"}, {"SDL_VIDEODRIVER", "dummy"}},
    };
    for (const auto& environment : environments) {
        // The second environment keeps its own DISPLAY through drive(), so only the dummy driver's
        // name stands against a window there. Both runs must read z (122) and q (113) from the
        // input.
        ProgramRun run = drive({"graphics", "scene", "keys"}, "zq", environment);
        EXPECT_EQ(run.exit_status, 0) << run.errors;
        EXPECT_EQ(run.errors, "key 122\nkey 113\n");
    }
}

TEST(DisplayDriver, AWindowAskedForByNameTakesTheDummyDriverAndKeysStillComeFromInput) {
    ProgramRun run = drive({"title:driver - WINDOW.DAT", "graphics", "scene", "keys", "text"}, "wq",
                           {{"ZORVANIK_DISPLAY", "window"}, {"SDL_VIDEODRIVER", "dummy"}});
    EXPECT_EQ(run.exit_status, 0) << run.errors;
    EXPECT_EQ(run.errors, "key 119\nkey 113\n");
}

TEST(DisplayDriver, AWindowAskedForWithoutAGraphicalDisplayFailsWithItsReason) {
    // SDL falls back to a driver that shows nothing, or finds none; either
    // way the window is refused as any display that cannot start.
    // A runtime directory keeps the Wayland library from adding its own line.
    ScopedTempDir runtime;
    ProgramRun run = drive({"print:before", "graphics", "print:never"}, "",
                           {{"ZORVANIK_DISPLAY", "window"},
                            {"SDL_VIDEODRIVER", ""},
                            {"XDG_RUNTIME_DIR", runtime.path()}});
    EXPECT_EQ(run.exit_status, 5);
    // The dot does not match a line end, so the pattern allows exactly one line on standard error,
    // whichever of the two reasons it gives.
    EXPECT_TRUE(std::regex_match(run.errors,
                                 std::regex("display: window display: (no graphical display \\(SDL "
                                            "video driver (offscreen|dummy)\\)|SDL: .*)\n")))
        << run.errors;
    EXPECT_TRUE(std::regex_match(run.output, illegal_function_call_report))
        << show_bytes(run.output);
    EXPECT_EQ(run.output.substr(0, 8), "before\r\n");
}

// The path after the script becomes the shell's $0. The empty pieces only let time pass, so that
// SSS arrives during the driver's nap of 2000 ms and ls after it.
TEST(DisplayDriver, KeysTypedIntoTheTerminalWhileTheWindowHadTheKeysDoNotReachTheShell) {
    // SDL's dummy driver stands in for a window; the shell reads the first
    // line that reaches it after the driver.
    TerminalCall call{
        .call = {.program = "/bin/sh",
                 .arguments =
                     {"-c",
                      "\"$0\" print:ready graphics nap:2000; read line; echo \"after:[$line]\"",
                      display_driver_path()},
                 .environment = {{"ZORVANIK_DISPLAY", "window"}, {"SDL_VIDEODRIVER", "dummy"}}},
        .answer_cursor_row = 1,
        .input_pieces = {"SSS\r", "", "", "", "ls\r"},
        .pause = std::chrono::milliseconds(800),
        .type_after_output = "ready"};
    ProgramRun run = run_in_terminal(call);
    // The shell reads a single line, so a leaked SSS would take the place of ls between the
    // brackets.
    EXPECT_NE(run.output.find("after:[ls]"), std::string::npos) << show_bytes(run.output);
    // Nor were they echoed on the terminal.
    EXPECT_EQ(run.output.find("SSS"), std::string::npos) << show_bytes(run.output);
}

TEST(DisplayDriver, AWindowThatCannotOpenFailsWithItsReason) {
    ProgramRun run =
        drive({"graphics"}, "", {{"ZORVANIK_DISPLAY", "window"}, {"SDL_VIDEODRIVER", "nonesuch"}});
    EXPECT_EQ(run.exit_status, 5);
    EXPECT_TRUE(run.errors.starts_with("display: window display: SDL: ")) << run.errors;
    // SDL's own wording is left open; only the prefix and the single line end are fixed.
    EXPECT_EQ(std::count(run.errors.begin(), run.errors.end(), '\n'), 1) << run.errors;
    EXPECT_TRUE(std::regex_match(run.output, illegal_function_call_report))
        << show_bytes(run.output);
}

}  // namespace
