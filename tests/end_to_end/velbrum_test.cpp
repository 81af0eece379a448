/*
 * Runs velbrum as a child process and compares its printed bytes, exit status and files with exact
 * expectations. The fixture turns a Conversion into the three typed replies and into the matching
 * opening text, so a test adds just the progress lines and the ending. File positions count from
 * 1; each pixel byte after the header picks a two-byte palette word, high byte first, which
 * becomes three output bytes. Beside the fixed cases, model_velbrum computes the results in this
 * process for random files. An existing output file is not shortened, so cases sharing a directory
 * must reset OUT.RAW.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <random>

#include "end_to_end/converter_support.h"
#include "support/process.h"
#include "support/terminal_screen.h"

namespace {

const std::string palette_prompt = "Pallete location :";
const std::string header_prompt = "Header :";
const std::string output_prompt = "Output file (plase add .RAW):";

// Kept as text because the program echoes the replies: the same strings serve as its input and as
// part of the expected output.
struct Conversion {
    std::string palette_location;  // the replies as typed
    std::string header;
    std::string output_name = "OUT.RAW";
};

// A palette of 256 words at position 1, then 4,000 pixels using all of it.
std::string scattered_palette_and_pixels() {
    std::string bytes;
    // 37 is odd, so i * 37 alone runs through all 256 byte values and then repeats; i / 7 shifts
    // the sequence so that the blocks of 256 bytes differ.
    for (int i = 0; i < 512 + 4000; ++i) bytes += static_cast<char>((i * 37 + i / 7) & 0xFF);
    return bytes;
}

// GoogleTest builds a new fixture object for each test, so files are shared between the cases of
// one test but not between tests.
class Velbrum : public ::testing::Test {
  protected:
    std::string path(const std::string& name) const { return directory_.file(name); }

    // The child runs inside directory_, so a bare name typed as a reply, such as OUT.RAW, means
    // the file that path("OUT.RAW") names here.
    ProgramRun run(const std::vector<std::string>& arguments, const std::string& replies) {
        return run_redirected({.program = velbrum_path(),
                               .arguments = arguments,
                               .input = replies,
                               .directory = directory_.path()});
    }

    // The replies must stand in the order of the prompts: palette location, header, output name. A
    // swapped pair would still be read, but as the wrong value.
    ProgramRun convert(const std::string& data_name, const Conversion& conversion) {
        return run({data_name}, conversion.palette_location + "\n" + conversion.header + "\n" +
                                    conversion.output_name + "\n");
    }

    // Everything up to the conversion's first progress line.
    static std::string lines_before_conversion(const std::string& name, long long size,
                                               const Conversion& conversion) {
        // The name is given as the program shows it, which can differ from the argument: "
        // pic.dat" is shown as PIC.DAT. The replies are expected exactly as typed.
        return velbrum_banner() + opening_lines(name, size) +
               answered(palette_prompt, conversion.palette_location) +
               answered(header_prompt, conversion.header) +
               answered(output_prompt, conversion.output_name);
    }

    ScopedTempDir directory_;
};

TEST_F(Velbrum, WorkedExample) {
    // Pixel 1 is the byte 01 at position 3: the word 0100 at positions 3
    // and 4, green 8. Pixel 2 is the byte 00 at position 4: the word 7C00 at
    // positions 1 and 2, blue 31.
    write_file(path("DATA.BIN"), std::string("\x7C\x00\x01\x00", 4));
    const Conversion conversion{"1", "2"};
    ProgramRun run = convert("DATA.BIN", conversion);
    EXPECT_EQ(run.exit_status, 0);
    // The percentage is the input position over the file size, not the share of pixels done:
    // positions 3 and 4 of 4 bytes give 75 and 100.
    EXPECT_EQ(run.output, lines_before_conversion("DATA.BIN", 4, conversion) +
                              " 75 % done...   \r\n" + " 100 % done...   \r\n" + "\r\n")
        << show_bytes(run.output);
    // Each 5-bit channel is multiplied by 8: green 8 becomes 64, hex 40, and blue 31 becomes 248,
    // hex F8. The explicit length keeps the zero bytes, at which a plain C string would end.
    EXPECT_EQ(read_file(path("OUT.RAW")), std::string("\x00\x40\x00\x00\x00\xF8", 6));
}

TEST_F(Velbrum, ATerminalOfFewerRowsOrColumnsConvertsAsTheScreenItWasMadeFor) {
    std::string data = scattered_palette_and_pixels();
    write_file(path("DATA.BIN"), data);
    // The redirected run supplies the reference bytes. Palette words fill positions 1 to 512, so
    // header 512 leaves exactly the 4,000 pixels.
    ASSERT_EQ(convert("DATA.BIN", {"1", "512"}).exit_status, 0);
    const std::string reference = read_file(path("OUT.RAW"));
    struct Case {
        int columns, rows;
        // The progress line stands on the row above the last row of the
        // text window; the line end of the end scrolls it up by one.
        int progress_row;
    };
    for (const Case& c : {Case{80, 8, 5}, Case{20, 5, 2}}) {
        SCOPED_TRACE(std::to_string(c.columns) + "x" + std::to_string(c.rows));
        // Without this the second case could pass on the file that the first one wrote.
        unlink(path("TERM.RAW").c_str());
        // The replies end in a carriage return here, which is what the Enter key sends on a
        // terminal; the redirected runs end them with a line feed.
        TerminalCall call{.call = {.program = velbrum_path(),
                                   .arguments = {"DATA.BIN"},
                                   .input = "1\r512\rTERM.RAW\r",
                                   .directory = directory_.path()},
                          .columns = c.columns,
                          .rows = c.rows,
                          .answer_cursor_row = 1};
        ProgramRun run = run_in_terminal(call);
        EXPECT_EQ(run.exit_status, 0) << show_bytes(run.output);
        // Compared inside EXPECT_TRUE so that a mismatch does not print both files of 12,000
        // bytes.
        EXPECT_TRUE(read_file(path("TERM.RAW")) == reference)
            << "the output differs from a redirected run's";
        // The raw output mixes text with cursor movements, so it is replayed on a screen of the
        // same size before a row can be looked at.
        TerminalScreen screen(c.columns, c.rows);
        screen.apply(run.output);
        EXPECT_EQ(screen.row(c.progress_row).substr(0, 14), " 100 % done...") << screen.dump();
    }
}

TEST_F(Velbrum, DataFileNameArrivesInCapitals) {
    // One pixel, the byte 00 at position 3: entry 0 is the word 001F.
    write_file(path("pic.dat"), std::string("\x00\x1F\x00", 3));
    const Conversion conversion{"1", "2"};
    // The blanks and small letters are deliberate: the blanks must be dropped and the name shown
    // in capitals, while the file that is read is still the one named pic.dat.
    ProgramRun run = convert("  pic.dat", conversion);
    EXPECT_EQ(run.output,
              lines_before_conversion("PIC.DAT", 3, conversion) + " 100 % done...   \r\n\r\n")
        << show_bytes(run.output);
    EXPECT_EQ(read_file(path("OUT.RAW")), rgb_of_word(0x00, 0x1F));
}

TEST_F(Velbrum, PathsThatConvertNothing) {
    struct Case {
        const char* what;
        std::optional<std::string> data;  // none: the file does not exist
        std::optional<std::string> output;
        const char* header;
    };
    // In each case the first input position, header + 1, is already past the end: 1 against size
    // 0, 4 against 3, and 8.5 against 3.
    const Case cases[] = {
        {"empty data file", std::string(), std::nullopt, "0"},
        {"missing data file", std::nullopt, std::nullopt, "0"},
        {"header equal to the size", std::string("abc"), std::nullopt, "3"},
        {"header beyond the size", std::string("abc"), std::string("kept"), "7.5"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Both files go first, so that a case with no data or no output really starts without that
        // file.
        unlink(path("DATA.BIN").c_str());
        unlink(path("OUT.RAW").c_str());
        if (c.data) write_file(path("DATA.BIN"), *c.data);
        if (c.output) write_file(path("OUT.RAW"), *c.output);
        const Conversion conversion{"1", c.header};
        ProgramRun run = convert("DATA.BIN", conversion);
        EXPECT_EQ(run.exit_status, 0);
        // A missing data file is expected to be reported like an empty one, with size 0.
        const long long size = c.data ? static_cast<long long>(c.data->size()) : 0;
        EXPECT_EQ(run.output, lines_before_conversion("DATA.BIN", size, conversion) + "\r\n")
            << show_bytes(run.output);
        EXPECT_EQ(read_file(path("DATA.BIN")), c.data.value_or(""));
        struct stat status {};
        // Even when no pixel is converted the output file must exist afterwards: empty if it is
        // new, and with its old content "kept" if it was there.
        EXPECT_EQ(stat(path("OUT.RAW").c_str(), &status), 0);
        EXPECT_EQ(read_file(path("OUT.RAW")), c.output.value_or(""));
    }
}

TEST_F(Velbrum, FractionalHeaderStepsFromAFractionalStart) {
    // Input positions 1.5, 2.5, 3.5, 4.5 read the bytes at 2, 2, 4, 4 (ties
    // to even); k is 1 to 4. Each byte is its own entry number, and the
    // palette from position 5 on holds the words 0001, 0002, 0003, ...
    std::string data = {0, 1, 0, 2};
    for (char entry = 0; entry < 3; ++entry) data += {0, static_cast<char>(entry + 1)};
    write_file(path("DATA.BIN"), data);
    // Entry 1 lies at 5 + 2 = 7 and holds 0002; entry 2 lies at 9 and holds 0003. That gives two
    // pixels of each.
    const Conversion conversion{"5", ".5"};
    ProgramRun run = convert("DATA.BIN", conversion);
    ASSERT_EQ(run.exit_status, 0) << show_bytes(run.output);
    const std::string expected =
        rgb_of_word(0, 2) + rgb_of_word(0, 2) + rgb_of_word(0, 3) + rgb_of_word(0, 3);
    // The file has 10 bytes, so the run goes on to position 9.5 and reads the palette bytes as
    // pixels too. The check covers the first four pixels of three bytes each.
    EXPECT_EQ(read_file(path("OUT.RAW")).substr(0, 12), expected);
    // 1.5 of 10 bytes is 15 %: the line uses the position before it is rounded to a whole byte.
    EXPECT_NE(
        run.output.find(
            " 15 % done...   \r\n 25 % done...   \r\n 35 % done...   \r\n 45 % done...   \r\n"),
        std::string::npos)
        << show_bytes(run.output);
}

TEST_F(Velbrum, PositionsThatRoundToZeroFailWithBadRecordNumber) {
    struct Case {
        const char* what;
        std::string data;
        Conversion conversion;
        std::string progress;     // lines before the failure
        std::string output_file;  // what was written before it
    };
    // In the second case the first pixel, byte 01, finds entry 1 and is finished, giving 1/3 as
    // 33.33 %. The second pixel, byte 00, needs entry 0 and fails.
    const Case cases[] = {
        // The first input position, 0.5, rounds to 0.
        {"header -0.5", std::string("\x01\x02", 2), {"1", "-0.5"}, "", ""},
        // Entry 1 lies at positions 2 and 3; entry 0 would have its high
        // byte at position 0.
        {"palette location 0",
         std::string("\x01\x00\x00", 3),
         {"0", "0"},
         " 33.33333333333334 % done...   \r\n",
         rgb_of_word(0x00, 0x00)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        unlink(path("OUT.RAW").c_str());
        write_file(path("DATA.BIN"), c.data);
        ProgramRun run = convert("DATA.BIN", c.conversion);
        EXPECT_EQ(run.exit_status, 63);
        EXPECT_EQ(masked_call_site(run.output),
                  lines_before_conversion("DATA.BIN", static_cast<long long>(c.data.size()),
                                          c.conversion) +
                      c.progress + failure_report("Bad record number", "VELBRUM "))
            << show_bytes(run.output);
        // A failure does not undo earlier pixels: the three bytes of the finished one stay in the
        // file, and the data file is unchanged.
        EXPECT_EQ(read_file(path("OUT.RAW")), c.output_file);
        EXPECT_EQ(read_file(path("DATA.BIN")), c.data);
    }
}

TEST_F(Velbrum, LongerExistingOutputFileKeepsItsTail) {
    write_file(path("DATA.BIN"), std::string("\x7C\x00\x01\x00", 4));
    write_file(path("OUT.RAW"), "0123456789");
    ProgramRun run = convert("DATA.BIN", {"1", "2"});
    EXPECT_EQ(run.exit_status, 0);
    // Two pixels replace the first 6 of the 10 bytes; the other four must survive.
    EXPECT_EQ(read_file(path("OUT.RAW")), std::string("\x00\x40\x00\x00\x00\xF8", 6) + "6789");
}

TEST_F(Velbrum, PaletteEntriesBeyondTheEndOfTheFile) {
    // Palette location 4: entry 0 is the bytes at 4 and 5, of which 5 lies
    // beyond the end and reads as 0; entry 1 (6 and 7) lies wholly beyond.
    // Entry 255 is at 4 + 510 and 4 + 511.
    write_file(path("DATA.BIN"), std::string("\x00\x01\xFF\x7F", 4));
    ProgramRun run = convert("DATA.BIN", {"4", "0"});
    // Reading past the end is no error, unlike a position of 0: the missing bytes count as zero
    // and the run ends normally.
    EXPECT_EQ(run.exit_status, 0) << show_bytes(run.output);
    EXPECT_EQ(read_file(path("OUT.RAW")),
              rgb_of_word(0x7F, 0) + rgb_of_word(0, 0) + rgb_of_word(0, 0) + rgb_of_word(0, 0));
}

TEST_F(Velbrum, OutputNamingTheDataFileFailsBeforeWriting) {
    const std::string data("\x7C\x00\x01\x00", 4);
    write_file(path("DATA.BIN"), data);
    // A hard link is a second name for the same file, so comparing names would not find it; the
    // program has to recognise the file itself.
    ASSERT_EQ(link(path("DATA.BIN").c_str(), path("LINK.BIN").c_str()), 0);
    for (const char* output_name : {"DATA.BIN", "data.bin", "LINK.BIN"}) {
        SCOPED_TRACE(output_name);
        const Conversion conversion{"1", "0", output_name};
        ProgramRun run = convert("DATA.BIN", conversion);
        EXPECT_EQ(run.exit_status, 55);
        EXPECT_EQ(masked_call_site(run.output), lines_before_conversion("DATA.BIN", 4, conversion) +
                                                    failure_report("File already open", "VELBRUM "))
            << show_bytes(run.output);
        // The refusal must come before any byte is written, since a first pixel would already
        // overwrite the data being read.
        EXPECT_EQ(read_file(path("DATA.BIN")), data);
    }
}

TEST_F(Velbrum, ConvertsToTheEndOfAFileLargerThanTwoToTheTwentyFour) {
    // Single precision stops counting at 16,777,216; the input position
    // must go on to the last byte. The header skips all but the last 46
    // pixels; the palette at position 1 holds the words 0000 to 00FF.
    const off_t size = 16'777'246;
    std::string palette;
    for (int entry = 0; entry < 256; ++entry) palette += {0, static_cast<char>(entry)};
    std::string pixels;
    // The values run from 1 to 45 * 5 + 1 = 226, all different, so a pixel that is skipped or read
    // twice changes the output.
    for (int i = 0; i < 46; ++i) pixels += static_cast<char>(i * 5 + 1);
    make_sparse_file(path("BIG.BIN"), size, palette, pixels);
    // Input starts at 16,777,201 and passes 16,777,216 after 16 pixels. A single there plus 1
    // rounds back to itself, so a position held that way would never reach the end.
    ProgramRun run = convert("BIG.BIN", {"1", "16777200"});
    ASSERT_EQ(run.exit_status, 0) << run.output.substr(
        run.output.size() > 500 ? run.output.size() - 500 : 0);
    ASSERT_FALSE(run.timed_out);
    std::string expected;
    for (char pixel : pixels) expected += rgb_of_word(0, static_cast<unsigned char>(pixel));
    EXPECT_EQ(read_file(path("OUT.RAW")), expected);
    std::size_t lines = 0;
    // Moving on by one after each hit keeps find from returning the same line again.
    for (std::size_t at = 0; (at = run.output.find("% done...   \r\n", at)) != std::string::npos;
         ++at)
        ++lines;
    EXPECT_EQ(lines, pixels.size());
    const std::string last = " 100 % done...   \r\n\r\n";
    EXPECT_EQ(run.output.substr(run.output.size() - last.size()), last);
}

TEST_F(Velbrum, WarnsOnStandardErrorWhenTheOutputCannotHoldEveryPixel) {
    // The hole costs no disk, and the full device stops each run at its
    // first write, after the warning.
    make_sparse_file(path("HUGE.BIN"), 716'000'000, "", "");
    // Each pixel takes 3 bytes, and 2,147,483,647 / 3 leaves 715,827,882 whole pixels, which fill
    // 2,147,483,646 bytes.
    const std::string warning =
        " output bytes, but an output file ends at byte 2147483647: the conversion will stop with "
        "6 "
        "\"Overflow\" after 715827882 pixels\n";
    struct Case {
        std::string header;
        std::string errors;
    };
    // Header 172117 leaves one pixel too many and 172118 just enough. With 172117.5 the positions
    // run from 172118.5 to 715999999.5, which is again 715,827,882 pixels, so no warning is due.
    const Case cases[] = {
        {"0", "velbrum: warning: 716000000 pixels make 2148000000" + warning},
        {"172117", "velbrum: warning: 715827883 pixels make 2147483649" + warning},
        {"172118", ""},  // exactly the most an output file holds
        {"172117.5", ""},
        {"-0.5", ""},  // the first read fails: nothing is converted
    };
    for (const Case& c : cases) {
        // Writes to /dev/full fail as on a disk with no space left, so no case really produces two
        // gigabytes.
        const Conversion conversion{"1", c.header, "/dev/full"};
        ProgramRun run = convert("HUGE.BIN", conversion);
        EXPECT_EQ(run.errors, c.errors) << c.header;
        // Standard output as without the warning.
        const std::string failure = c.header == "-0.5"
                                        ? failure_report("Bad record number", "VELBRUM ")
                                        : failure_report("Disk full", "VELBRUM ");
        EXPECT_EQ(masked_call_site(run.output),
                  lines_before_conversion("HUGE.BIN", 716'000'000, conversion) + failure)
            << c.header << "\n"
            << show_bytes(run.output);
    }
}

// An independent model of the conversion as the steps describe it: the
// typed numbers and the input position in single precision, the sums and
// products in long double, each position rounded once, ties to even.
struct ModelRun {
    // Starts as the content of OUT.RAW before the run, so that bytes the conversion does not reach
    // are expected to stay.
    std::string output_file;
    // Holds just the progress lines; the test adds the opening text before them and the ending
    // after them.
    std::string progress;
    bool fails = false;  // with "Bad record number"
};

// Takes the numbers as singles because that is how the replies are read. The step by 1 stalls at
// 16,777,216, so the model is meant for small files; the random test uses at most 40 bytes.
ModelRun model_velbrum(const std::string& data, float palette_location, float header,
                       std::string output_file) {
    ModelRun model{std::move(output_file), {}, false};
    const auto size = static_cast<long long>(data.size());
    // Flags a position below 1 but still returns it, so a caller has to check model.fails before
    // using the result as an index.
    auto position_of = [&model](long double value) -> long long {
        // In the default rounding mode ties go to the even number: 0.5 becomes 0 and fails, while
        // 1.5 and 2.5 both become 2.
        const long double rounded = std::nearbyint(value);
        if (rounded <= 0) model.fails = true;
        return static_cast<long long>(rounded);
    };
    // Positions count from 1 and must have passed position_of; past the end the byte reads as 0.
    auto byte_at = [&data](long long position) -> unsigned {
        return position <= static_cast<long long>(data.size())
                   ? static_cast<unsigned char>(data[position - 1])
                   : 0;
    };
    for (float input = static_cast<float>(static_cast<long double>(header) + 1);
         static_cast<long double>(input) <= size;
         input = static_cast<float>(static_cast<long double>(input) + 1)) {
        const long long at = position_of(input);
        if (model.fails) break;
        // Left unrounded because both bytes of the word are rounded separately. With palette
        // location 0.5, entry 1 starts at 2.5: the high byte is at 2, but the low byte, at 3.5, is
        // at 4.
        const long double entry_at = palette_location + 2.0L * byte_at(at);
        const long long high_at = position_of(entry_at);
        if (model.fails) break;
        const long long low_at = position_of(entry_at + 1);
        if (model.fails) break;
        const std::string rgb = rgb_of_word(byte_at(high_at), byte_at(low_at));
        // The pixel number, counted from 1. Pixel 1 goes to positions 1, 2 and 3 and pixel 2 to 4,
        // 5 and 6; with tenths in the header it may be slightly off a whole number until
        // position_of rounds it.
        const long double k = static_cast<long double>(input) - header;
        for (int channel = 0; channel < 3; ++channel) {
            const long long out_at = position_of(3 * k - (2 - channel));
            // Returns instead of breaking: a break would leave just the channel loop and still add
            // a progress line for the failed pixel.
            if (model.fails) return model;
            // The file grows but never shrinks, which keeps the tail of a longer existing file.
            if (static_cast<long long>(model.output_file.size()) < out_at) {
                model.output_file.resize(static_cast<std::size_t>(out_at), '\0');
            }
            model.output_file[static_cast<std::size_t>(out_at - 1)] =
                rgb[static_cast<std::size_t>(channel)];
        }
        // Added after the three bytes, so a failing pixel has no line. Size 0 never gets here: an
        // input of 0 or less has already failed in position_of.
        model.progress += progress_line(static_cast<long double>(input) / size * 100);
    }
    return model;
}

// A number reply and the single it reads as.
struct TypedNumber {
    std::string text;
    float value;
};

// The fraction is added to a whole number from low to high, so the result can exceed high by up to
// 0.9. Half of the draws are whole, a sixth quarters and a third tenths.
TypedNumber random_number(std::mt19937& random, int low, int high) {
    std::uniform_int_distribution<int> whole(low, high);
    std::uniform_int_distribution<int> kind(0, 5);
    char text[32];
    switch (kind(random)) {
        case 0:
        case 1:
        case 2:
            std::snprintf(text, sizeof text, "%d", whole(random));
            break;
        case 3:  // quarters, exact in single precision
            std::snprintf(text, sizeof text, "%.2f",
                          whole(random) + 0.25 * std::uniform_int_distribution<int>(1, 3)(random));
            break;
        default:  // tenths, which are not
            std::snprintf(text, sizeof text, "%.1f",
                          whole(random) + 0.1 * std::uniform_int_distribution<int>(1, 9)(random));
            break;
    }
    // The value is read back from the printed text, not taken from the sum above, so that the
    // model starts from the very digits the program is given.
    return {text, static_cast<float>(std::strtod(text, nullptr))};
}

TEST_F(Velbrum, AgreesWithAnIndependentModelOnRandomFiles) {
    // The fixed seed repeats the same files on each run with the same standard library, so a
    // failing round can be run again.
    std::mt19937 random(7031);
    for (int round = 0; round < 150; ++round) {
        const int size = std::uniform_int_distribution<int>(0, 40)(random);
        std::string data;
        for (int i = 0; i < size; ++i) {
            // Small entry numbers often, so that entries land in the file.
            const int limit = std::uniform_int_distribution<int>(0, 1)(random) == 0 ? 20 : 255;
            data += static_cast<char>(std::uniform_int_distribution<int>(0, limit)(random));
        }
        std::string existing;
        // One round in four starts with an old output file. At most 40 pixels write 120 bytes, so
        // lengths up to 150 give files both shorter and longer than the result.
        if (std::uniform_int_distribution<int>(0, 3)(random) == 0) {
            const int length = std::uniform_int_distribution<int>(1, 150)(random);
            for (int i = 0; i < length; ++i) existing += static_cast<char>(random());
        }
        // The ranges go past both ends on purpose: low values lead to positions that fail, high
        // ones to a palette beyond the file or a header that leaves no pixel.
        const TypedNumber palette = random_number(random, -2, size + 4);
        const TypedNumber header = random_number(random, -1, size + 1);
        SCOPED_TRACE("round " + std::to_string(round) + ": size " + std::to_string(size) +
                     ", palette location " + palette.text + ", header " + header.text);

        write_file(path("DATA.BIN"), data);
        unlink(path("OUT.RAW").c_str());
        // An empty string stands for no old file, so the program has to create the output itself.
        if (!existing.empty()) write_file(path("OUT.RAW"), existing);
        const Conversion conversion{palette.text, header.text};
        ProgramRun run = convert("DATA.BIN", conversion);

        const ModelRun model = model_velbrum(data, palette.value, header.value, existing);
        const std::string ending =
            model.fails ? failure_report("Bad record number", "VELBRUM ") : "\r\n";
        // ASSERT ends the test at the first round that disagrees, and the trace above names its
        // inputs.
        ASSERT_EQ(masked_call_site(run.output),
                  lines_before_conversion("DATA.BIN", size, conversion) + model.progress + ending);
        ASSERT_EQ(run.exit_status, model.fails ? 63 : 0);
        ASSERT_EQ(read_file(path("OUT.RAW")), model.output_file);
        ASSERT_EQ(read_file(path("DATA.BIN")), data);
    }
}

}  // namespace
