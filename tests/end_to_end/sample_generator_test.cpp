#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "samples/sample_file.h"
#include "samples/sample_layout.h"
#include "support/process.h"

namespace {

std::string as_text(const std::vector<std::uint8_t>& bytes) {
    return std::string(bytes.begin(), bytes.end());
}

TEST(SampleGenerator, WritesBothFilesIntoTheGivenDirectory) {
    ScopedTempDir directory;
    const ProgramRun run =
        run_redirected({.program = MAKE_SAMPLES_PATH, .arguments = {directory.path()}});
    EXPECT_EQ(run.exit_status, 0) << run.errors;
    EXPECT_EQ(run.output, "");
    const std::string sample_file = as_text(sample::make_sample_file());
    const std::string direct_file = as_text(sample::make_direct_file());
    EXPECT_TRUE(read_file(directory.file(sample_file_name)) == sample_file);
    EXPECT_TRUE(read_file(directory.file(direct_file_name)) == direct_file);
    // The build has run it into its samples directory, where tools/demo looks.
    EXPECT_TRUE(read_file(std::string(SAMPLE_DIRECTORY) + "/" + sample_file_name) == sample_file);
    EXPECT_TRUE(read_file(std::string(SAMPLE_DIRECTORY) + "/" + direct_file_name) == direct_file);
}

TEST(SampleGenerator, ReportsAMissingOrUnwritableDirectory) {
    struct Case {
        std::vector<std::string> arguments;
        int exit_status;
        std::string errors;
    };
    ScopedTempDir directory;
    const std::string missing = directory.file("missing");
    const Case cases[] = {
        {{}, 2, "usage: make_samples DIRECTORY\n"},
        {{missing}, 1, "make_samples: cannot write " + missing + "/SAMPLE.DAT\n"},
    };
    for (const Case& c : cases) {
        const ProgramRun run =
            run_redirected({.program = MAKE_SAMPLES_PATH, .arguments = c.arguments});
        EXPECT_EQ(run.exit_status, c.exit_status);
        EXPECT_EQ(run.errors, c.errors);
    }
}

}  // namespace
