/*
 * Runs each of three converters with command lines that hold nothing but blanks, and compares the
 * whole output with the tool's usage text and the exit status with 0.
 */
#include <gtest/gtest.h>

#include "support/process.h"

namespace {

TEST(Usage, AnEmptyCommandLinePrintsTheSixLinesOfUsage) {
    struct Tool {
        std::string (*path)();
        std::string lines;
    };
    const Tool tools[] = {
        {zorvanik_path,
         "\r\n(zorvanik\x1b) - image converter.\r\nVersion 0.3 - By the Zorvanik suite\r\n\r\n"
         "Usage : zorvanik.exe [filename]\r\n\r\n"},
        {velbrum_path,
         "\r\n(velbrum\x1b) - image converter.\r\nVersion 0.2 - By the Zorvanik suite\r\n\r\n"
         "Usage : velbrum.exe [file]\r\n\r\n"},
        {quodex_path,
         "\r\n(quodex\x1b) - image converter.\r\nVersion 0.001 Alpha - By the Zorvanik "
         "suite\r\n\r\n"
         "Usage : quodex.exe [file]\r\n\r\n"},
    };
    for (const Tool& tool : tools) {
        // No argument, one argument of three blanks, and an empty one beside a blank must all be
        // taken as an empty command line.
        for (const std::vector<std::string>& arguments :
             {std::vector<std::string>{}, {"   "}, {"", " "}}) {
            ProgramRun run = run_redirected({.program = tool.path(), .arguments = arguments});
            EXPECT_EQ(run.exit_status, 0);
            EXPECT_EQ(run.output, tool.lines) << show_bytes(run.output);
        }
    }
}

}  // namespace
