// What a program inherits from whoever started it: closed standard
// descriptors and ignored signals.
#include <gtest/gtest.h>
#include <signal.h>

#include <filesystem>

#include "end_to_end/converter_support.h"
#include "support/process.h"

namespace {

// An open takes the lowest free descriptor, so with 0 closed the data file could become standard
// input. The reply has to meet the end of input instead, which is failure 62.
TEST(ClosedDescriptors, AClosedStandardInputIsEmptyAndNeverTheDataFile) {
    // Were the data file opened on descriptor 0, its first line would be
    // read as the reply.
    ScopedTempDir directory;
    // The first line is a usable output name on purpose: read as the reply, it would create X.RAW,
    // which the check at the end would find.
    const std::string data = "X.RAW\r\n" + std::string(64, '\x11');
    write_file(directory.file("DATA.DAT"), data);
    ProgramRun run = run_redirected({.program = quodex_path(),
                                     .arguments = {"DATA.DAT"},
                                     .directory = directory.path(),
                                     .closed_descriptors = {0}});
    EXPECT_EQ(run.exit_status, 62);
    EXPECT_EQ(
        masked_call_site(run.output),
        quodex_banner() + opening_lines("DATA.DAT", static_cast<long long>(data.size())) +
            "Output file (plase add .RAW):" + failure_report("Input past end of file", "QUODEX  "))
        << show_bytes(run.output);
    EXPECT_FALSE(std::filesystem::exists(directory.file("X.RAW")));
    EXPECT_EQ(read_file(directory.file("DATA.DAT")), data);
}

// With descriptor 2 free, the data file could land there and be overwritten by the diagnostic. The
// unchanged contents at the end rule that out.
TEST(ClosedDescriptors, AClosedStandardErrorTakesTheDiagnosticsAndNeverTheDataFile) {
    // The snapshot cannot be written; its diagnostic goes to standard error.
    ScopedTempDir directory;
    const std::string data(1000, '\x22');
    write_file(directory.file("PIC.DAT"), data);
    // The directory "none" does not exist, so writing the snapshot fails. The input gives the
    // palette location, the width and the key q; the failed snapshot does not change the exit
    // status of 0.
    ProgramRun run =
        run_redirected({.program = zorvanik_path(),
                        .arguments = {"PIC.DAT"},
                        .input = "1\n320\nq",
                        .environment = {{"ZORVANIK_DISPLAY", "headless"},
                                        {"ZORVANIK_SNAPSHOT", directory.file("none/shot.png")}},
                        .directory = directory.path(),
                        .closed_descriptors = {2}});
    EXPECT_EQ(run.exit_status, 0) << show_bytes(run.output);
    EXPECT_EQ(read_file(directory.file("PIC.DAT")), data);
}

TEST(IgnoredSignals, StayIgnoredAndTheOthersStillEndTheProgram) {
    struct Case {
        const char* name;
        std::vector<int> ignored;
        std::vector<std::string> steps;
        std::string output;
        int exit_status;
    };
    // The numbers are SIGHUP, SIGINT, SIGQUIT and SIGTERM. The nap before the last print gives an
    // end that comes slightly late the time to cut off "after".
    const std::vector<std::string> every_ending_signal = {
        "print:before", "signal:1", "signal:2", "signal:3", "signal:15", "nap:50", "print:after"};
    // The second case sends the ignored SIGINT first and SIGHUP next. The run has to survive the
    // first and end at the second with 128 + 1 = 129, before "after" is printed.
    const Case cases[] = {
        {"nohup and a background job",
         {SIGHUP, SIGINT, SIGQUIT, SIGTERM},
         every_ending_signal,
         "before\r\nafter\r\n",
         0},
        {"only SIGINT ignored",
         {SIGINT},
         {"print:before", "signal:2", "signal:1", "print:after"},
         "before\r\n",
         128 + SIGHUP},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ProgramRun run = run_redirected(
            {.program = failure_probe_path(), .arguments = c.steps, .ignored_signals = c.ignored});
        EXPECT_EQ(run.exit_status, c.exit_status);
        EXPECT_EQ(run.output, c.output);
    }
}

}  // namespace
