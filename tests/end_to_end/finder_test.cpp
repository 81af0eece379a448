/*
 * Runs the finder program on sample files, on generated files whose contents are known and on bad
 * input, and checks its status, its listings and the PNG files it writes. The numbers it reports
 * are also given to velbrum, whose raw output must agree with the finder's saved picture. Tests
 * that write files do so in a temporary directory of their own, which is the working directory of
 * the programs they start.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>

#include "support/game_file.h"
#include "support/png_image.h"
#include "support/process.h"

namespace {

// googletest makes a new fixture object for each test, so no test sees the files of another.
class Finder : public ::testing::Test {
  protected:
    // Running inside the temporary directory lets a test pass bare file names, which then appear
    // unchanged in the messages it compares.
    ProgramRun find(const std::vector<std::string>& arguments) {
        return run_redirected(
            {.program = finder_path(), .arguments = arguments, .directory = directory_.path()});
    }
    std::string path(const std::string& name) const { return directory_.file(name); }
    // Without a line end, find gives npos and the whole text is returned; empty output gives an
    // empty line, which then fails the comparison.
    static std::string first_line(const std::string& text) {
        return text.substr(0, text.find('\n'));
    }
    // The numbers of a TSV line without its score.
    static std::string numbers(const std::string& line) { return line.substr(0, line.rfind('\t')); }

    ScopedTempDir directory_;
};

TEST_F(Finder, SampleFileFirstCandidate) {
    const ProgramRun run =
        run_redirected({.program = finder_path(),
                        .arguments = {"--tsv", std::string(SAMPLE_DIRECTORY) + "/SAMPLE.DAT"}});
    EXPECT_EQ(run.exit_status, 0);
    EXPECT_EQ(run.errors, "");
    // The fields are the kind, the palette location, the header, the width and the height. The
    // score is cut off first, so a change in scoring alone does not fail this line.
    EXPECT_EQ(numbers(first_line(run.output)), "indexed\t257\t960\t320\t200") << run.output;
    // At most five lines, each of six fields, the score with four decimals.
    EXPECT_LE(std::count(run.output.begin(), run.output.end(), '\n'), 5);
    // The distance from the last tab to the end counts the tab itself, so 7 means a score of six
    // characters: one digit, the point and four decimals.
    EXPECT_EQ(first_line(run.output).size() - first_line(run.output).rfind('\t'), 7u) << run.output;
}

TEST_F(Finder, DirectSampleIsFoundAsDirectColourFromItsFirstByte) {
    // A direct colour picture has no palette, so its second field is a dash, and header 0 means
    // that it starts at the first byte. The prefix ends with the tab before the score, which stays
    // open.
    const ProgramRun run = run_redirected(
        {.program = finder_path(),
         .arguments = {"--tsv", "--top", "1", std::string(SAMPLE_DIRECTORY) + "/DIRECT.DAT"}});
    EXPECT_EQ(run.exit_status, 0);
    // All its 200 rows: the black band under the planet is no end of it.
    EXPECT_TRUE(run.output.starts_with("direct\t-\t0\t320\t200\t")) << run.output;
}

TEST_F(Finder, GeneratedFileWithKnownTruth) {
    using namespace game_file;
    const Scene scene = draw_scene(77, 61, 2);
    const Palette palette = palette_for(scene, 256, 2);
    Builder file;
    file.add_directory(12, 2);
    file.add_text("Copyright notice and some words of a story that the game tells. ");
    // add_palette returns an offset counted from zero, while the finder prints the location
    // counted from one, hence the + 1 in the comparison below. The header offset is compared as it
    // is.
    const std::int64_t palette_offset = file.add_palette(palette);
    // The noise keeps the picture from following its palette directly, so the two places have to
    // be found separately.
    file.add_noise(333, 2);
    const std::int64_t header = file.add_indexed(indexed_pixels(scene, palette, 256));
    file.add_sound(5000, 2);
    write_file(path("GAME.DAT"), std::string(file.bytes().begin(), file.bytes().end()));

    const ProgramRun run = find({"--tsv", "GAME.DAT"});
    EXPECT_EQ(run.exit_status, 0);
    EXPECT_EQ(numbers(first_line(run.output)), "indexed\t" + std::to_string(palette_offset + 1) +
                                                   "\t" + std::to_string(header) + "\t77\t61")
        << run.output;
}

TEST_F(Finder, BadInputGetsOneLineAndAStatus) {
    write_file(path("EMPTY.DAT"), "");
    mkdir(path("FOLDER").c_str(), 0755);
    // Status 1 stands for a data file that cannot be used, and 2 for a command line that is wrong.
    // No A.DAT or B.DAT exists in the directory, so the cases naming them also show that the
    // arguments are judged before a file is opened.
    struct Case {
        std::vector<std::string> arguments;
        std::string errors;
        int status;
    };
    const Case cases[] = {
        {{"MISSING.DAT"}, "zorvanik-find: cannot open MISSING.DAT: No such file or directory\n", 1},
        {{"FOLDER"}, "zorvanik-find: FOLDER is a directory, not a data file\n", 1},
        {{"EMPTY.DAT"}, "zorvanik-find: EMPTY.DAT is empty\n", 1},
        {{}, "zorvanik-find: no data file named (see zorvanik-find --help)\n", 2},
        {{"--frobnicate", "A.DAT"},
         "zorvanik-find: unknown option --frobnicate (see zorvanik-find --help)\n",
         2},
        {{"--top", "0", "A.DAT"},
         "zorvanik-find: --top needs a whole number from 1 on (see zorvanik-find --help)\n",
         2},
        {{"--save", "1"},
         "zorvanik-find: --save needs a rank from 1 on and the name of the PNG to write (see "
         "zorvanik-find --help)\n",
         2},
        {{"A.DAT", "B.DAT"},
         "zorvanik-find: one data file at a time (A.DAT, B.DAT) (see zorvanik-find --help)\n",
         2},
    };
    for (const Case& c : cases) {
        const ProgramRun run = find(c.arguments);
        EXPECT_EQ(run.errors, c.errors);
        EXPECT_EQ(run.exit_status, c.status) << c.errors;
        // Errors go to standard error alone, so a script that reads the listing gets nothing to
        // misread.
        EXPECT_EQ(run.output, "");
    }
}

TEST_F(Finder, NothingFoundIsAnAnswer) {
    game_file::Builder file;
    file.add_noise(40000, 3);
    write_file(path("NOISE.DAT"), std::string(file.bytes().begin(), file.bytes().end()));
    ProgramRun run = find({"NOISE.DAT"});
    EXPECT_EQ(run.exit_status, 0);
    EXPECT_EQ(run.output, "NOISE.DAT: 40000 bytes\nNo pictures found\n");
    // With --tsv the remark moves to standard error, so that standard output holds records only
    // and stays empty when there are none. The status is 0 in both forms.
    run = find({"--tsv", "NOISE.DAT"});
    EXPECT_EQ(run.exit_status, 0);
    EXPECT_EQ(run.output, "");
    EXPECT_EQ(run.errors, "No pictures found\n");
}

// The saved PNG holds what velbrum writes for the same numbers, pixel for
// pixel, up to the picture's own size.
TEST_F(Finder, SavedPictureIsWhatVelbrumWrites) {
    write_file(path("SAMPLE.DAT"), read_file(std::string(SAMPLE_DIRECTORY) + "/SAMPLE.DAT"));
    ProgramRun run = find({"--tsv", "--save", "1", "ONE.png", "SAMPLE.DAT"});
    ASSERT_EQ(run.exit_status, 0) << run.errors;
    const std::optional<RgbImage> saved = read_rgb_png(path("ONE.png"));
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->width, 320);
    EXPECT_EQ(saved->height, 200);
    // The three replies are the palette location, the header and the output file's name, the first
    // two being the numbers that the finder lists for this sample.
    run = run_redirected({.program = velbrum_path(),
                          .arguments = {"SAMPLE.DAT"},
                          .input = "257\n960\nOUT.RAW\n",
                          .directory = directory_.path()});
    ASSERT_EQ(run.exit_status, 0);
    const std::string raw = read_file(path("OUT.RAW"));
    // The raw file may be longer than the picture but must not be shorter: std::equal below reads
    // as many bytes from it as the PNG has, 320 * 200 * 3 = 192000, without looking for its end.
    ASSERT_GE(raw.size(), saved->rgb.size());
    // char may be signed, so the raw byte is cast before comparing; a byte of 255 could otherwise
    // read as -1 and never equal the PNG's 255.
    EXPECT_TRUE(
        std::equal(saved->rgb.begin(), saved->rgb.end(), raw.begin(),
                   [](std::uint8_t a, char b) { return a == static_cast<std::uint8_t>(b); }));
}

TEST_F(Finder, RefusesToOverwriteTheDataFile) {
    const std::string bytes = read_file(std::string(SAMPLE_DIRECTORY) + "/SAMPLE.DAT");
    write_file(path("SAMPLE.DAT"), bytes);
    // A hard link is the same file under an unrelated name, so comparing names would not notice
    // it; the finder has to recognise the file itself. The ./ form in the first case is a second
    // spelling of one name.
    ASSERT_EQ(link(path("SAMPLE.DAT").c_str(), path("OTHER.png").c_str()), 0);
    for (const std::vector<std::string>& arguments :
         {std::vector<std::string>{"--save", "1", "./SAMPLE.DAT", "SAMPLE.DAT"},
          std::vector<std::string>{"--png", "OTHER.png", "SAMPLE.DAT"}}) {
        const ProgramRun run = find(arguments);
        EXPECT_EQ(run.exit_status, 1);
        EXPECT_EQ(run.output, "");
        // The output name stands just before the data file in both argument lists: index 2 of four
        // in the first, index 1 of three in the second.
        EXPECT_EQ(run.errors, "zorvanik-find: " + arguments[arguments.size() - 2] +
                                  " is the data file; it is not overwritten\n");
    }
    // Both names lead to the same bytes, so this one read after the loop shows a write made
    // through either of them.
    EXPECT_EQ(read_file(path("SAMPLE.DAT")), bytes);
}

}  // namespace

namespace {

// The commands the listing prints for the first picture, run as printed
// (with the suite's programs on the path), give the picture itself: velbrum
// writes its RAW and ImageMagick's convert turns the first frame of the
// picture's size into the PNG that --save writes.
TEST(FinderListing, PrintedCommandsGiveThePicture) {
    ScopedTempDir directory;
    write_file(directory.file("SAMPLE.DAT"),
               read_file(std::string(SAMPLE_DIRECTORY) + "/SAMPLE.DAT"));
    const ProgramRun listing =
        run_redirected({.program = finder_path(),
                        .arguments = {"--save", "1", "SAVED.png", "SAMPLE.DAT"},
                        .directory = directory.path()});
    ASSERT_EQ(listing.exit_status, 0) << listing.errors;
    const std::string& text = listing.output;
    // The leading line end ties the match to the start of a line, and the searches below begin at
    // this place, so that text before the first picture's entry cannot satisfy them.
    const std::size_t first =
        text.find("\n1. Indexed picture, 320 x 200 pixels, header 960, palette location 257\n");
    ASSERT_NE(first, std::string::npos) << text;
    // Three S keys go with header 960, which is three times the width of 320.
    EXPECT_NE(text.find("            answer  Pallete location :257  and  Width :320\n"
                        "            keys    S S S   (header 0 to 960)\n",
                        first),
              std::string::npos)
        << text;
    const std::string convert_prefix = "   convert: ";
    const std::size_t velbrum_at = text.find(convert_prefix, first);
    ASSERT_NE(velbrum_at, std::string::npos);
    const std::size_t velbrum_end = text.find('\n', velbrum_at);
    // The command is cut from the listing and run exactly as cut, so the test covers the printed
    // text and not a copy of it. The doubled backslashes in the expected text below stand for
    // single ones, which the shell's printf turns into line ends.
    const std::string velbrum_line = text.substr(velbrum_at + convert_prefix.size(),
                                                 velbrum_end - velbrum_at - convert_prefix.size());
    EXPECT_EQ(velbrum_line, "printf '257\\n960\\nPICTURE1.RAW\\n' | velbrum SAMPLE.DAT");
    const std::size_t png_end = text.find('\n', velbrum_end + 1);
    std::string png_line = text.substr(velbrum_end + 1, png_end - velbrum_end - 1);
    // The second command stands on the line after the first and has only spaces before it, not the
    // "convert:" label, so just the indentation is removed.
    png_line.erase(0, png_line.find_first_not_of(' '));
    EXPECT_EQ(png_line, "convert -size 320x200 -depth 8 'rgb:PICTURE1.RAW[0]' picture1.png");

    const std::string velbrum_directory = velbrum_path().substr(0, velbrum_path().rfind('/'));
    // The && makes the status that of the first command to fail. velbrum's own directory comes
    // first on the path, and the system directories supply convert.
    const ProgramRun commands =
        run_redirected({.program = "/bin/sh",
                        .arguments = {"-c", velbrum_line + " > /dev/null && " + png_line},
                        .environment = {{"PATH", velbrum_directory + ":/usr/bin:/bin"}},
                        .directory = directory.path()});
    ASSERT_EQ(commands.exit_status, 0) << commands.errors;
    const std::optional<RgbImage> converted = read_rgb_png(directory.file("picture1.png"));
    const std::optional<RgbImage> saved = read_rgb_png(directory.file("SAVED.png"));
    // Both files must have been read before the optionals are dereferenced below.
    ASSERT_TRUE(converted && saved);
    EXPECT_EQ(converted->width, 320);
    EXPECT_EQ(converted->height, 200);
    EXPECT_TRUE(*converted == *saved);
}

}  // namespace

namespace {

TEST(FinderHelp, HelpAndVersion) {
    // No data file is named here or with --version, so these options must be answered before the
    // check that would end with status 2. Only the beginning and the end of the help text are
    // fixed.
    for (const char* option : {"--help", "-h"}) {
        const ProgramRun run = run_redirected({.program = finder_path(), .arguments = {option}});
        EXPECT_EQ(run.exit_status, 0);
        EXPECT_TRUE(
            run.output.starts_with("Usage: zorvanik-find [--tsv] [--top N] [--png SHEET.png] "
                                   "[--save N PICTURE.png] FILE\n\n"))
            << run.output;
        EXPECT_TRUE(
            run.output.ends_with("The manual: man zorvanik-find once installed, or from the "
                                 "source tree:\nman -l docs/man/zorvanik-find.1\n"))
            << run.output;
        // The page it names is there.
        EXPECT_TRUE(
            std::filesystem::exists(std::string(SOURCE_DIRECTORY) + "/docs/man/zorvanik-find.1"));
        EXPECT_EQ(run.errors, "");
    }
    const ProgramRun run = run_redirected({.program = finder_path(), .arguments = {"--version"}});
    EXPECT_EQ(run.exit_status, 0);
    EXPECT_EQ(run.output, "zorvanik-find 0.3 (Zorvanik suite)\n");
}

}  // namespace

namespace {

// The contact sheet shows the sample's picture first, at its own size, under
// its label (8 points of margin, a 12-point label line).
TEST(FinderSheet, SampleSheetShowsThePictureFirst) {
    ScopedTempDir directory;
    write_file(directory.file("SAMPLE.DAT"),
               read_file(std::string(SAMPLE_DIRECTORY) + "/SAMPLE.DAT"));
    // One run writes both the sheet and the single picture, so they come from the same search and
    // can be compared directly.
    const ProgramRun run = run_redirected(
        {.program = finder_path(),
         .arguments = {"--tsv", "--png", "SHEET.png", "--save", "1", "ONE.png", "SAMPLE.DAT"},
         .directory = directory.path()});
    ASSERT_EQ(run.exit_status, 0) << run.errors;
    const std::optional<RgbImage> sheet = read_rgb_png(directory.file("SHEET.png"));
    const std::optional<RgbImage> one = read_rgb_png(directory.file("ONE.png"));
    ASSERT_TRUE(sheet && one);
    // These bounds keep the sheet's index inside the image: 8 for the left margin, and 20 for the
    // top margin of 8 plus the label line of 12.
    ASSERT_GE(sheet->width, 8 + 320);
    ASSERT_GE(sheet->height, 20 + 200);
    for (int y = 0; y < 200; ++y) {
        for (int x = 0; x < 320; ++x) {
            for (int channel = 0; channel < 3; ++channel) {
                // The sheet's rows are as long as the sheet is wide, while the single picture's
                // are 320 pixels. On a sheet 328 wide, the picture's first pixel would be number
                // 20 * 328 + 8 = 6568, at byte 19704.
                const auto at_sheet =
                    static_cast<std::size_t>(((20 + y) * sheet->width + 8 + x) * 3 + channel);
                const auto at_one = static_cast<std::size_t>((y * 320 + x) * 3 + channel);
                // ASSERT stops at the first difference and names its place; EXPECT could report up
                // to 192000 of them.
                ASSERT_EQ(sheet->rgb[at_sheet], one->rgb[at_one]) << x << "," << y;
            }
        }
    }
}

}  // namespace
