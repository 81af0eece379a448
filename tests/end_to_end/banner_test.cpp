/*
 * Runs the three converters with redirected output and no arguments, and checks that each ends
 * with status 0 and begins with its banner.
 */
#include <gtest/gtest.h>

#include "support/process.h"

namespace {

struct Tool {
    std::string (*path)();
    const char* banner;
};

const std::string esc(1, '\x1b');

TEST(Banner, EachToolPrintsItsBannerAndUsageWithRedirectedOutput) {
    const Tool tools[] = {
        {zorvanik_path,
         "\r\n(zorvanik\x1b) - image converter.\r\nVersion 0.3 - By the Zorvanik suite\r\n\r\n"},
        {velbrum_path,
         "\r\n(velbrum\x1b) - image converter.\r\nVersion 0.2 - By the Zorvanik suite\r\n\r\n"},
        {quodex_path,
         "\r\n(quodex\x1b) - image converter.\r\nVersion 0.001 Alpha - By the Zorvanik "
         "suite\r\n\r\n"},
    };
    for (const Tool& tool : tools) {
        ProgramRun run = run_redirected({.program = tool.path()});
        EXPECT_EQ(run.exit_status, 0);
        // Only as many bytes as the banner has are compared, so the text after it may change
        // without failing here.
        EXPECT_EQ(run.output.substr(0, std::string(tool.banner).size()), tool.banner)
            << show_bytes(run.output);
    }
}

}  // namespace
