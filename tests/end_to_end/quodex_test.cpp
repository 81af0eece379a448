/*
 * Runs quodex on small, empty, missing, huge and random data files and checks its output text,
 * exit status and output file. The fixture supplies a temporary directory, a run that answers the
 * prompt for the output name, and the text expected before the conversion starts. Fixed examples
 * pin down single rules, such as the odd last byte and the tail of an existing output file. A
 * second implementation of the conversion, written in this file, then predicts the results for
 * random input.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <optional>
#include <random>

#include "end_to_end/converter_support.h"
#include "support/process.h"
#include "support/terminal_screen.h"

namespace {

const std::string output_prompt = "Output file (plase add .RAW):";

class Quodex : public ::testing::Test {
  protected:
    std::string path(const std::string& name) const { return directory_.file(name); }

    // The arguments name the data file; the output name is typed as the reply to the prompt. Both
    // are resolved in the temporary directory.
    ProgramRun convert(const std::vector<std::string>& arguments,
                       const std::string& output_name = "OUT.RAW") {
        return run_redirected({.program = quodex_path(),
                               .arguments = arguments,
                               .input = output_name + "\n",
                               .directory = directory_.path()});
    }

    // An expected text has to be given the same output name as the run, because the reply appears
    // in the output after its prompt.
    static std::string lines_before_conversion(const std::string& name, long long size,
                                               const std::string& output_name = "OUT.RAW") {
        return quodex_banner() + opening_lines(name, size) + answered(output_prompt, output_name);
    }

    ScopedTempDir directory_;
};

TEST_F(Quodex, WorkedExamples) {
    struct Case {
        std::string data;
        std::string output_file;
        std::string progress;
    };
    // Colours are five bits wide and are multiplied by 8: in 001F the low five bits are 31, which
    // gives F8 as the first byte. Progress is the position of a pixel's first byte, counted from
    // 1, over the file size. Four bytes therefore give 1/4 and 3/4 and do not reach 100 %, while
    // three bytes end at 3/3. The explicit lengths keep the zero bytes in the strings.
    const Case cases[] = {
        // A red pixel, then a green one.
        {std::string("\x00\x1F\x03\xE0", 4), std::string("\xF8\x00\x00\x00\xF8\x00", 6),
         " 25 % done...   \r\n 75 % done...   \r\n"},
        // The last word is the last byte 7C with a low byte of 0.
        {std::string("\x7C\x00\x7C", 3), std::string("\x00\x00\xF8\x00\x00\xF8", 6),
         " 33.33333333333334 % done...   \r\n 100 % done...   \r\n"},
        {std::string("\x2A", 1), rgb_of_word(0x2A, 0), " 100 % done...   \r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(show_bytes(c.data));
        // An existing output file keeps what lies beyond the new data, so a longer result from the
        // case before would spoil the comparison.
        unlink(path("OUT.RAW").c_str());
        write_file(path("DATA.BIN"), c.data);
        ProgramRun run = convert({"DATA.BIN"});
        EXPECT_EQ(run.exit_status, 0);
        EXPECT_EQ(run.output,
                  lines_before_conversion("DATA.BIN", static_cast<long long>(c.data.size())) +
                      c.progress + "\r\n")
            << show_bytes(run.output);
        EXPECT_EQ(read_file(path("OUT.RAW")), c.output_file);
    }
}

TEST_F(Quodex, PathsThatConvertNothing) {
    struct Case {
        const char* what;
        // No value means that the file is not created at all, unlike an empty string, which makes
        // an empty file.
        std::optional<std::string> data;
    };
    const Case cases[] = {{"empty data file", std::string()}, {"missing data file", std::nullopt}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        unlink(path("DATA.BIN").c_str());
        unlink(path("OUT.RAW").c_str());
        if (c.data) write_file(path("DATA.BIN"), *c.data);
        ProgramRun run = convert({"DATA.BIN"});
        EXPECT_EQ(run.exit_status, 0);
        EXPECT_EQ(run.output, lines_before_conversion("DATA.BIN", 0) + "\r\n")
            << show_bytes(run.output);
        struct stat status {};
        // A missing data file is treated as an empty one and exists after the run, because opening
        // it creates it.
        EXPECT_EQ(stat(path("DATA.BIN").c_str(), &status), 0);
        EXPECT_EQ(read_file(path("OUT.RAW")), "");
    }
}

TEST_F(Quodex, LongerExistingOutputFileKeepsItsTail) {
    write_file(path("DATA.BIN"), std::string("\x00\x1F", 2));
    write_file(path("OUT.RAW"), "0123456789");
    ProgramRun run = convert({"DATA.BIN"});
    EXPECT_EQ(run.exit_status, 0);
    // One pixel replaces the first three of the ten bytes; the other seven stay, as the output
    // file is not cut to length.
    EXPECT_EQ(read_file(path("OUT.RAW")), std::string("\xF8\x00\x00", 3) + "3456789");
}

TEST_F(Quodex, OutputNamingTheDataFileFailsBeforeWriting) {
    const std::string data("\x00\x1F\x03\xE0", 4);
    write_file(path("DATA.BIN"), data);
    // The second name differs in case and has a directory in front, yet it has to be recognised as
    // the same file. The data is compared after each run because writing to it would destroy the
    // input.
    for (const char* output_name : {"DATA.BIN", "./data.bin"}) {
        SCOPED_TRACE(output_name);
        ProgramRun run = convert({"DATA.BIN"}, output_name);
        EXPECT_EQ(run.exit_status, 55);
        EXPECT_EQ(masked_call_site(run.output),
                  lines_before_conversion("DATA.BIN", 4, output_name) +
                      failure_report("File already open", "QUODEX  "))
            << show_bytes(run.output);
        EXPECT_EQ(read_file(path("DATA.BIN")), data);
    }
}

TEST_F(Quodex, WarnsOnStandardErrorWhenTheOutputCannotHoldEveryPixel) {
    // The holes cost no disk, and the full device stops each run at its
    // first write, after the warning.
    struct Case {
        off_t size;
        std::string errors;
    };
    // An odd last byte counts as a pixel, so 1431655765 bytes make 715827883 pixels and 2147483649
    // output bytes, 2 more than fit. One byte less makes 715827882 pixels and 2147483646 bytes;
    // those fit, so no warning is expected.
    const Case cases[] = {
        {1'431'655'765,
         "quodex: warning: 715827883 pixels make 2147483649 output bytes, but an output file ends "
         "at byte "
         "2147483647: the conversion will stop with 6 \"Overflow\" after 715827882 pixels\n"},
        {1'431'655'764, ""},  // exactly the most an output file holds
    };
    for (const Case& c : cases) {
        make_sparse_file(path("HUGE.BIN"), c.size, "", "");
        ProgramRun run = convert({"HUGE.BIN"}, "/dev/full");
        EXPECT_EQ(run.errors, c.errors) << c.size;
        EXPECT_EQ(masked_call_site(run.output),
                  lines_before_conversion("HUGE.BIN", c.size, "/dev/full") +
                      failure_report("Disk full", "QUODEX  "))
            << show_bytes(run.output);
    }
}

TEST_F(Quodex, OnATerminalTheProgressLineEndsAtItsLastValue) {
    // Enough pixels for the bounded refresh to skip most lines; what stays
    // on row 10 is the last line over the rest of longer earlier ones.
    std::string data(20001, '\x55');
    write_file(path("DATA.BIN"), data);
    TerminalCall call{.call = {.program = quodex_path(),
                               .arguments = {"DATA.BIN"},
                               .input = "OUT.RAW\r",
                               .directory = directory_.path()},
                      .answer_cursor_row = 1};
    ProgramRun run = run_in_terminal(call);
    EXPECT_EQ(run.exit_status, 0);
    TerminalScreen screen(80, 25);
    screen.apply(run.output);
    // Only the 17 characters of the last progress line are compared, since remains of longer lines
    // may follow them on the row.
    EXPECT_EQ(screen.row(10).substr(0, 17), " 100 % done...   ") << screen.dump();
    EXPECT_EQ(read_file(path("OUT.RAW")).size(), 30003u);
}

// An independent model of the conversion as the steps describe it: both
// positions in single precision, the positions read and written formed in
// long double from them.
struct ModelRun {
    std::string output_file;
    std::string progress;
};

// Takes the contents the output file has before the run, empty if there is none, and returns what
// the file and the progress text should be afterwards.
ModelRun model_quodex(const std::string& data, std::string output_file) {
    ModelRun model{std::move(output_file), {}};
    const auto size = static_cast<long long>(data.size());
    // Positions count from 1, hence the index at - 1. A position past the end reads as 0, which
    // supplies the missing low byte when the size is odd.
    auto byte_at = [&data](long double position) -> unsigned {
        const auto at = static_cast<long long>(position);
        return at <= static_cast<long long>(data.size()) ? static_cast<unsigned char>(data[at - 1])
                                                         : 0;
    };
    float output = 1;
    // Each step is added in long double and then rounded to single precision. Whole numbers stay
    // exact up to 16777216; beyond that 16777217, for one, cannot be held. The files of at most 41
    // bytes used here stay far below this.
    for (float input = 1; static_cast<long double>(input) <= size;
         input = static_cast<float>(static_cast<long double>(input) + 2),
               output = static_cast<float>(static_cast<long double>(output) + 3)) {
        const std::string rgb =
            rgb_of_word(byte_at(input), byte_at(static_cast<long double>(input) + 1));
        const auto out_at = static_cast<std::size_t>(output);
        // A pixel covers the positions out_at to out_at + 2, so the contents must be at least that
        // long: at position 4 they grow to 6 bytes, and indexes 3 to 5 are replaced. Longer
        // contents are not shortened, which keeps the old tail.
        if (model.output_file.size() < out_at + 2) model.output_file.resize(out_at + 2, '\0');
        model.output_file.replace(out_at - 1, 3, rgb);
        model.progress += progress_line(static_cast<long double>(input) / size * 100);
    }
    return model;
}

TEST_F(Quodex, AgreesWithAnIndependentModelOnRandomFiles) {
    // The fixed seed repeats the same files on every run with the same standard library, so a
    // round that fails can be repeated.
    std::mt19937 random(3113);
    for (int round = 0; round < 80; ++round) {
        const int size = std::uniform_int_distribution<int>(0, 41)(random);
        std::string data;
        for (int i = 0; i < size; ++i) data += static_cast<char>(random());
        std::string existing;
        // About one round in three starts with an existing output file. Its 1 to 90 bytes can be
        // shorter or longer than the result, which has at most 21 pixels or 63 bytes.
        if (std::uniform_int_distribution<int>(0, 2)(random) == 0) {
            const int length = std::uniform_int_distribution<int>(1, 90)(random);
            for (int i = 0; i < length; ++i) existing += static_cast<char>(random());
        }
        SCOPED_TRACE("round " + std::to_string(round) + ": size " + std::to_string(size));

        write_file(path("DATA.BIN"), data);
        // Removes the result of the previous round first, so that a round without existing
        // contents starts with no output file.
        unlink(path("OUT.RAW").c_str());
        if (!existing.empty()) write_file(path("OUT.RAW"), existing);
        ProgramRun run = convert({"DATA.BIN"});

        const ModelRun model = model_quodex(data, existing);
        ASSERT_EQ(run.exit_status, 0);
        ASSERT_EQ(run.output, lines_before_conversion("DATA.BIN", size) + model.progress + "\r\n");
        ASSERT_EQ(read_file(path("OUT.RAW")), model.output_file);
        ASSERT_EQ(read_file(path("DATA.BIN")), data);
    }
}

}  // namespace
