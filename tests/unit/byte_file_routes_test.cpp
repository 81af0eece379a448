// The two routes to a file, one platform call per byte and fewer calls,
// give the same results: each case runs on both and the outcomes must be
// equal, byte for byte.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <functional>
#include <optional>
#include <random>
#include <string>

#include "common/byte_file.h"
#include "common/byte_file_platform.h"
#include "common/failure.h"
#include "quodex/conversion.h"
#include "support/closed_files.h"
#include "support/memory_console.h"
#include "support/process.h"
#include "support/raised_error.h"
#include "support/scoped_failure_handler.h"
#include "velbrum/conversion.h"

namespace {

enum class Route { plain, fewer_calls };
const Route both_routes[] = {Route::plain, Route::fewer_calls};

const char* name_of(Route route) { return route == Route::plain ? "plain" : "fewer calls"; }

// The route is chosen when a file is opened.
class RouteChoice {
  public:
    explicit RouteChoice(Route route) {
        if (route == Route::plain)
            setenv("ZORVANIK_PLAIN_FILES", "1", 1);
        else
            unsetenv("ZORVANIK_PLAIN_FILES");
    }
    ~RouteChoice() { unsetenv("ZORVANIK_PLAIN_FILES"); }
};

// Writes beyond `limit` bytes of any file are refused as on a full disk,
// and one that crosses it stores only what fits.
class FileSizeLimit {
  public:
    explicit FileSizeLimit(std::optional<rlim_t> limit) : active_(limit.has_value()) {
        if (!active_) return;
        getrlimit(RLIMIT_FSIZE, &before_);
        const rlimit lowered{*limit, before_.rlim_max};
        previous_signal_ = signal(SIGXFSZ, SIG_IGN);
        setrlimit(RLIMIT_FSIZE, &lowered);
    }
    ~FileSizeLimit() {
        if (!active_) return;
        setrlimit(RLIMIT_FSIZE, &before_);
        signal(SIGXFSZ, previous_signal_);
    }

  private:
    bool active_;
    rlimit before_{};
    sighandler_t previous_signal_ = SIG_DFL;
};

enum class Program { velbrum, quodex };

struct Conversion {
    std::string what;
    Program program = Program::velbrum;
    std::string data;
    float palette_location = 1;
    float header = 0;
    WordPositions start = first_word;
    std::string existing_output;
    std::optional<rlim_t> file_size_limit;
    // Called with the number of the pixel just converted.
    std::function<void(int pixel, const std::string& data_path)> between_pixels;
};

struct Outcome {
    std::string output_file;
    std::string progress;
    std::optional<ErrorNumber> error;
    bool output_still_open = false;
    std::string data_file;
};

void expect_equal(const Outcome& plain, const Outcome& fewer) {
    EXPECT_EQ(plain.error, fewer.error);
    EXPECT_EQ(plain.output_still_open, fewer.output_still_open);
    EXPECT_EQ(plain.output_file.size(), fewer.output_file.size());
    EXPECT_TRUE(plain.output_file == fewer.output_file) << "output files differ";
    EXPECT_TRUE(plain.progress == fewer.progress) << "progress output differs";
    EXPECT_TRUE(plain.data_file == fewer.data_file) << "data files differ";
}

class ByteFileRoutes : public testing::Test {
  protected:
    Outcome convert(Route route, const Conversion& c) {
        const RouteChoice choice(route);
        const std::string data_path = dir_.file("DATA.BIN");
        const std::string output_path = dir_.file("OUT.RAW");
        write_file(data_path, c.data);
        unlink(output_path.c_str());
        if (!c.existing_output.empty()) write_file(output_path, c.existing_output);

        MemoryConsole& screen = use_memory_console(80, 25, {1, 1}, true);
        int pixel = 0;
        screen.at_line_end = [&] {
            ++pixel;
            if (c.between_pixels) c.between_pixels(pixel, data_path);
        };
        Outcome outcome;
        {
            const FileSizeLimit limit(c.file_size_limit);
            outcome.error = error_of([&] {
                open_for_bytes(data_path, data_file);
                open_for_bytes(output_path, output_file);
                if (c.program == Program::velbrum) {
                    convert_indexed_pixels(c.palette_location, c.header);
                } else {
                    convert_colour_words(c.start);
                }
            });
            outcome.output_still_open = !error_of([] { file_size(output_file); });
            close_file();
        }
        screen.at_line_end = nullptr;
        outcome.progress = screen.bytes();
        outcome.output_file = read_file(output_path);
        outcome.data_file = read_file(data_path);
        return outcome;
    }

    void expect_same_on_both_routes(const Conversion& c) {
        SCOPED_TRACE(c.what);
        expect_equal(convert(Route::plain, c), convert(Route::fewer_calls, c));
    }

  private:
    ScopedFailureHandler raised_errors_thrown_;

  protected:
    ScopedTempDir dir_;

  private:
    ClosedFilesAtEnd closed_files_;
};

std::string random_bytes(std::mt19937& random, std::size_t size, int limit) {
    std::string bytes(size, '\0');
    for (char& byte : bytes)
        byte = static_cast<char>(std::uniform_int_distribution<int>(0, limit)(random));
    return bytes;
}

float random_location(std::mt19937& random, int low, int high) {
    const float whole = static_cast<float>(std::uniform_int_distribution<int>(low, high)(random));
    // Now and then a fraction, so that positions round (ties to even) and
    // a pixel's three output positions need not follow one another.
    switch (std::uniform_int_distribution<int>(0, 5)(random)) {
        case 0:
            return whole + 0.5f;
        case 1:
            return whole + 0.3f;
        default:
            return whole;
    }
}

TEST_F(ByteFileRoutes, RandomFilesPaletteLocationsAndHeaders) {
    std::mt19937 random(1405);
    for (int round = 0; round < 60; ++round) {
        Conversion c;
        c.program = round % 3 == 2 ? Program::quodex : Program::velbrum;
        // Mostly small files; some large enough that the pixels and the
        // palette lie in different mapped windows.
        const bool large = round % 5 == 4;
        const int size = large ? std::uniform_int_distribution<int>(262'000, 700'000)(random)
                               : std::uniform_int_distribution<int>(0, 60)(random);
        c.data = random_bytes(random, static_cast<std::size_t>(size), round % 2 == 0 ? 255 : 24);
        if (large) {
            // A few thousand pixels at the end, with the palette anywhere.
            c.header = random_location(random, size - 3000, size);
            c.palette_location = random_location(random, 1, size);
            const int words_left = std::uniform_int_distribution<int>(1, 1500)(random);
            const int first = size - 2 * words_left + 1;
            c.start = {static_cast<Working>(first), static_cast<Working>((first - 1) / 2 * 3 + 1)};
        } else {
            // From before the file (63 at a pixel) to beyond its end.
            c.header = random_location(random, -1, size + 1);
            c.palette_location = random_location(random, -1, size + 4);
        }
        if (random() % 4 == 0) c.existing_output = random_bytes(random, random() % 200 + 1, 255);
        c.what = "round " + std::to_string(round) + ": size " + std::to_string(size) +
                 ", palette " + std::to_string(c.palette_location) + ", header " +
                 std::to_string(c.header);
        expect_same_on_both_routes(c);
    }
}

// Another program changes the data file between two pixels: the reads
// after it see the file as it now is, also where a window had mapped it.
TEST_F(ByteFileRoutes, DataFileChangedByAnotherProgramMidRun) {
    std::mt19937 random(77);
    const std::string data = random_bytes(random, 600'000, 255);
    const auto rewrite_at = [](std::int64_t offset, std::string bytes) {
        return [offset, bytes](const std::string& path) {
            const int descriptor = open(path.c_str(), O_WRONLY);
            ASSERT_EQ(pwrite(descriptor, bytes.data(), bytes.size(), offset),
                      static_cast<ssize_t>(bytes.size()));
            close(descriptor);
        };
    };
    const auto cut_to = [](off_t size) {
        return [size](const std::string& path) { ASSERT_EQ(truncate(path.c_str(), size), 0); };
    };
    struct Change {
        const char* what;
        float palette_location;
        float header;
        std::function<void(const std::string&)> change;
    };
    const Change changes[] = {
        // The palette at the start, the pixels near the end.
        {"palette rewritten", 1, 597'000, rewrite_at(0, random_bytes(random, 512, 255))},
        {"pixels ahead rewritten", 1, 597'000, rewrite_at(597'100, random_bytes(random, 900, 255))},
        {"grown", 1, 597'000, rewrite_at(600'000, random_bytes(random, 5000, 255))},
        {"cut short in the pixels", 1, 597'000, cut_to(598'000)},
        {"cut short across the palette", 597'701, 597'000, cut_to(598'000)},
        {"emptied and written anew", 1, 597'000,
         [&](const std::string& path) { write_file(path, data.substr(0, 598'000)); }},
        {"cut, then grown again over the gap", 1, 597'000,
         [&](const std::string& path) {
             ASSERT_EQ(truncate(path.c_str(), 1000), 0);
             ASSERT_EQ(truncate(path.c_str(), 600'000), 0);
         }},
    };
    for (const Change& change : changes) {
        for (Program program : {Program::velbrum, Program::quodex}) {
            Conversion c;
            c.what = std::string(change.what) +
                     (program == Program::velbrum ? " (velbrum)" : " (quodex)");
            c.program = program;
            c.data = data;
            c.palette_location = change.palette_location;
            c.header = change.header;
            c.start = {597'001, 895'501};
            c.between_pixels = [&](int pixel, const std::string& path) {
                if (pixel == 50) change.change(path);
            };
            expect_same_on_both_routes(c);
        }
    }
}

// The output can take 3000, 3001 or 3002 bytes: the first byte refused is
// the red, the green or the blue byte of a pixel.
TEST_F(ByteFileRoutes, DiskFullAtEachByteOfAPixel) {
    std::mt19937 random(3);
    const std::string data = random_bytes(random, 4000, 255);
    for (rlim_t limit : {3000u, 3001u, 3002u}) {
        for (Program program : {Program::velbrum, Program::quodex}) {
            Conversion c;
            c.what = std::to_string(limit) + (program == Program::velbrum ? " velbrum" : " quodex");
            c.program = program;
            c.data = data;
            c.palette_location = 1;
            c.header = 0;
            c.file_size_limit = limit;
            const Outcome plain = convert(Route::plain, c);
            SCOPED_TRACE(c.what);
            EXPECT_EQ(plain.error, ErrorNumber::disk_full);
            EXPECT_FALSE(plain.output_still_open);
            EXPECT_EQ(plain.output_file.size(), limit);
            expect_equal(plain, convert(Route::fewer_calls, c));
        }
    }
}

// Whether the file shows among this process's mappings.
bool is_mapped(const std::string& path) {
    return read_file("/proc/self/maps").find(path) != std::string::npos;
}

std::int64_t answered_type = 0;
std::int64_t answer_type(byte_file_platform::Handle) { return answered_type; }

TEST_F(ByteFileRoutes, OnlyLocalFileSystemsTakeFewerCalls) {
    const std::string path = dir_.file("MAPPED.DAT");
    write_file(path, std::string(1000, 'm'));
    struct Case {
        const char* file_system;
        std::int64_t type;  // as statfs names it
        Route route;
        bool mapped;
    };
    const Case cases[] = {
        {"ext4", 0xEF53, Route::fewer_calls, true},
        {"tmpfs", 0x01021994, Route::fewer_calls, true},
        {"xfs", 0x58465342, Route::fewer_calls, true},
        {"ext4, plain route chosen", 0xEF53, Route::plain, false},
        {"NFS", 0x6969, Route::fewer_calls, false},
        {"SMB", 0xFE534D42, Route::fewer_calls, false},
        {"FUSE", 0x65735546, Route::fewer_calls, false},
        {"overlay", 0x794C7630, Route::fewer_calls, false},
        {"not told", 0, Route::fewer_calls, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file_system);
        answered_type = c.type;
        const auto before = byte_file_platform::set_file_system_type_query(answer_type);
        const RouteChoice choice(c.route);
        open_for_bytes(path, data_file);
        byte_file_platform::set_file_system_type_query(before);
        EXPECT_EQ(file_size(data_file), 1000);
        EXPECT_EQ(read_byte_at(data_file, {999}), 'm');
        EXPECT_EQ(is_mapped(path), c.mapped);
        close_file({data_file});
        EXPECT_FALSE(is_mapped(path));
    }
    // A kernel file has no end offset to ask for, and its size is 0.
    for (Route route : both_routes) {
        SCOPED_TRACE(name_of(route));
        const RouteChoice choice(route);
        open_for_bytes("/proc/self/status", data_file);
        EXPECT_EQ(file_size(data_file), 0);
        EXPECT_EQ(read_byte_at(data_file, {1}), 'N');
        close_file({data_file});
    }
}

// Another program cuts the file short after its size was asked: a read
// below that size, through a window whose page is gone, gives what a plain
// read gives now, and the file read later shows what it holds then.
TEST_F(ByteFileRoutes, FileCutShortBetweenTheSizeAndARead) {
    const std::string path = dir_.file("SHRINKS.DAT");
    for (Route route : both_routes) {
        SCOPED_TRACE(name_of(route));
        const RouteChoice choice(route);
        write_file(path, std::string(600'000, 'a'));
        open_for_bytes(path, data_file);
        ASSERT_EQ(file_size(data_file), 600'000);
        EXPECT_EQ(read_byte_at(data_file, {400'000}), 'a');
        EXPECT_EQ(is_mapped(path), route == Route::fewer_calls);

        ASSERT_EQ(truncate(path.c_str(), 10), 0);
        EXPECT_EQ(read_byte_at(data_file, {400'001}), 0);  // a page beyond the end
        EXPECT_EQ(read_byte_at(data_file, {11}), 0);       // the end's own page
        EXPECT_EQ(read_byte_at(data_file, {10}), 'a');

        write_file(path, std::string(500'000, 'b'));
        EXPECT_EQ(read_byte_at(data_file, {400'002}), 'b');
        EXPECT_EQ(read_byte_at(data_file, {10}), 'b');
        EXPECT_EQ(file_size(data_file), 500'000);
        close_file({data_file});
    }
}

// A bus error that is not a mapped read's is left to end the program, as
// it would without mappings.
TEST_F(ByteFileRoutes, OtherBusErrorsStillEndTheProgram) {
    const std::string path = dir_.file("ANY.DAT");
    write_file(path, "x");
    open_for_bytes(path, data_file);
    file_size(data_file);
    ASSERT_EQ(read_byte_at(data_file, {1}), 'x');  // the handler is in place now
    const pid_t child = fork();
    if (child == 0) {
        raise(SIGBUS);
        _exit(0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    // Ended by the signal, or by the handler that was there before ours
    // (the sanitizers' report).
    EXPECT_FALSE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

}  // namespace
