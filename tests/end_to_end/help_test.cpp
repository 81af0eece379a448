/*
 * Runs the three programs with help and version switches and compares what they print byte for
 * byte with the texts kept here. The banner and help constants feed a table of cases, and each
 * case gets its own temporary directory, where a file opened by mistake would show. The same help
 * texts are then searched for the manual page they name, which has to exist in the source tree. A
 * last run shows that a data file named like a switch still opens when a directory is put in front
 * of it.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "support/process.h"

namespace {

const std::string zorvanik_banner =
    "\r\n(zorvanik\x1b) - image converter.\r\nVersion 0.3 - By the Zorvanik suite\r\n\r\n";
const std::string velbrum_banner =
    "\r\n(velbrum\x1b) - image converter.\r\nVersion 0.2 - By the Zorvanik suite\r\n\r\n";
const std::string quodex_banner =
    "\r\n(quodex\x1b) - image converter.\r\nVersion 0.001 Alpha - By the Zorvanik suite\r\n\r\n";

const std::string zorvanik_help =
    "Usage : zorvanik.exe [filename]\r\n\r\n"
    "Shows the bytes of a file as a 320x200 picture of palette indices,\r\n"
    "coloured by 256 colour words read from the same file. Answer the\r\n"
    "palette location and the width, then move through the file with\r\n"
    "single keys until the picture looks right, and note the numbers.\r\n"
    "The manual: man zorvanik once installed, or from the source tree:\r\n"
    "man -l docs/man/zorvanik.1\r\n\r\n";
const std::string velbrum_help =
    "Usage : velbrum.exe [file]\r\n\r\n"
    "Turns an 8-bit indexed image inside a file into headerless 24-bit raw\r\n"
    "RGB, looking each pixel up in a palette of 256 colour words read from\r\n"
    "the same file. Answer the palette location and the header found with\r\n"
    "zorvanik, and the name of the output file.\r\n"
    "The manual: man velbrum once installed, or from the source tree:\r\n"
    "man -l docs/man/velbrum.1\r\n\r\n";
const std::string quodex_help =
    "Usage : quodex.exe [file]\r\n\r\n"
    "Turns a file of 15-bit direct-colour pixels (two bytes each, high byte\r\n"
    "first) into headerless 24-bit raw RGB. Answer the name of the output\r\n"
    "file.\r\n"
    "The manual: man quodex once installed, or from the source tree:\r\n"
    "man -l docs/man/quodex.1\r\n\r\n";

TEST(Help, HelpAndVersionAreAnsweredWithoutOpeningAFile) {
    struct Case {
        std::string (*program)();
        std::vector<std::string> arguments;
        std::string output;
    };
    // A help request prints the banner and then the usage text, a version request the banner
    // alone. Two rows vary the spelling: a switch in capitals and one with blanks in front have to
    // be recognised too.
    const Case cases[] = {
        {zorvanik_path, {"--help"}, zorvanik_banner + zorvanik_help},
        {zorvanik_path, {"-h"}, zorvanik_banner + zorvanik_help},
        {zorvanik_path, {"--version"}, zorvanik_banner},
        {velbrum_path, {"--help"}, velbrum_banner + velbrum_help},
        {velbrum_path, {"  -h"}, velbrum_banner + velbrum_help},
        {velbrum_path, {"--version"}, velbrum_banner},
        {quodex_path, {"--help"}, quodex_banner + quodex_help},
        {quodex_path, {"-H"}, quodex_banner + quodex_help},
        {quodex_path, {"--version"}, quodex_banner},
    };
    for (const Case& c : cases) {
        ScopedTempDir directory;
        ProgramRun run = run_redirected(
            {.program = c.program(), .arguments = c.arguments, .directory = directory.path()});
        EXPECT_EQ(run.output, c.output) << c.arguments[0] << "\n" << show_bytes(run.output);
        EXPECT_EQ(run.exit_status, 0);
        // File names are put in capitals when opened, and quodex creates a data file that is
        // missing, so a switch mistaken for a file name could leave one of these behind.
        EXPECT_FALSE(std::filesystem::exists(directory.file("--HELP")));
        EXPECT_FALSE(std::filesystem::exists(directory.file("-H")));
    }
}

TEST(Help, TheManualPageThatTheHelpNamesIsInTheSourceTree) {
    for (const std::string& help : {zorvanik_help, velbrum_help, quodex_help}) {
        const std::size_t at = help.find("man -l ");
        ASSERT_NE(at, std::string::npos) << help;
        // Skips the 7 characters of "man -l " and stops before the carriage return; for zorvanik
        // that leaves docs/man/zorvanik.1, a path relative to the source directory.
        const std::string page = help.substr(at + 7, help.find('\r', at) - at - 7);
        EXPECT_TRUE(
            std::filesystem::is_regular_file(std::filesystem::path(SOURCE_DIRECTORY) / page))
            << page;
    }
}

TEST(Help, AFileWithSuchANameIsReachedThroughItsDirectory) {
    ScopedTempDir directory;
    // The explicit length keeps the zero byte, which would otherwise end the literal. The two
    // bytes form the word 7C00, whose upper five colour bits are 31; times 8 that is F8, the third
    // output byte expected below.
    write_file(directory.file("--help"), std::string("\x7c\x00", 2));
    ProgramRun run = run_redirected({.program = quodex_path(),
                                     .arguments = {"./--help"},
                                     .input = "OUT.RAW\n",
                                     .directory = directory.path()});
    EXPECT_EQ(run.exit_status, 0) << show_bytes(run.output);
    // The name is shown in capitals although the file on disk is in lower case, so a size of 2
    // proves that the existing file was found.
    EXPECT_NE(run.output.find("Opening ./--HELP\r\nSize :  2 \r\n"), std::string::npos)
        << show_bytes(run.output);
    EXPECT_EQ(read_file(directory.file("OUT.RAW")), std::string("\x00\x00\xf8", 3));
}

}  // namespace
