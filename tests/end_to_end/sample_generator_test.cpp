/*
 * Checks the generator of the sample files and then uses its files as input for the two
 * converters. The first tests run it in a temporary directory and compare its files with the bytes
 * the sample library builds in memory. The walkthrough copies a file from the build's sample
 * directory, runs a converter on it and compares the picture written, so the build must have made
 * the samples before the tests run.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "samples/sample_file.h"
#include "samples/sample_layout.h"
#include "support/process.h"

namespace {

// Byte for byte, zeros included, so that the result compares with what read_file gives.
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
    // Compared inside EXPECT_TRUE, so that a difference does not print two whole binary files.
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
    // Only the name is made here. Nothing creates the directory, so writing into it has to fail.
    const std::string missing = directory.file("missing");
    const Case cases[] = {
        {{}, 2, "usage: make_samples DIRECTORY\n"},
        {{missing}, 1, "make_samples: cannot write " + missing + "/SAMPLE.DAT\n"},
    };
    // The error text is compared whole, so the run must report the first file it cannot write and
    // say nothing about a second.
    for (const Case& c : cases) {
        const ProgramRun run =
            run_redirected({.program = MAKE_SAMPLES_PATH, .arguments = c.arguments});
        EXPECT_EQ(run.exit_status, c.exit_status);
        EXPECT_EQ(run.errors, c.errors);
    }
}

}  // namespace

namespace {

// The README's walkthrough: the numbers found in the inspector, typed into
// the converters, give the pictures the sample was drawn from.
TEST(SampleWalkthrough, ConvertersTurnTheSampleIntoItsPictures) {
    struct Case {
        std::string (*program)();
        const char* data_file;
        const char* replies;
        std::vector<std::uint8_t> (*expected)();
    };
    const Case cases[] = {
        {velbrum_path, sample_file_name, "257\n960\nout.raw\n", sample::sample_raw_rgb},
        {quodex_path, direct_file_name, "out.raw\n", sample::direct_raw_rgb},
    };
    for (const Case& c : cases) {
        // Both converters write out.raw, so a new directory for each case keeps one result from
        // passing as the other.
        ScopedTempDir directory;
        write_file(directory.file(c.data_file),
                   read_file(std::string(SAMPLE_DIRECTORY) + "/" + c.data_file));
        // Typed in lower case, as a user would: the command line is
        // upper-cased and the name is found without regard to case.
        std::string typed = c.data_file;
        // tolower is defined only for unsigned char values and EOF; a negative char passed
        // directly would be undefined behaviour.
        for (char& letter : typed)
            letter = static_cast<char>(std::tolower(static_cast<unsigned char>(letter)));
        const ProgramRun run = run_redirected({.program = c.program(),
                                               .arguments = {typed},
                                               .input = c.replies,
                                               .directory = directory.path()});
        // The message shows only the first 400 bytes, as the output may be long.
        EXPECT_EQ(run.exit_status, 0) << show_bytes(run.output.substr(0, 400));
        EXPECT_TRUE(read_file(directory.file("out.raw")) == as_text(c.expected())) << c.data_file;
    }
}

}  // namespace
