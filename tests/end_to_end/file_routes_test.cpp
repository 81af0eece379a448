// The converters on both routes to their files, one platform call per byte
// (ZORVANIK_PLAIN_FILES=1) and fewer calls: a real full disk and a kill in
// the middle of a run leave the same files behind.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "support/process.h"

namespace {

enum class Route { plain, fewer_calls };

std::map<std::string, std::string> environment_for(Route route) {
    return {{"ZORVANIK_PLAIN_FILES", route == Route::plain ? "1" : "0"}};
}

struct Converter {
    const char* name;
    std::string path;
    std::string replies;  // before the output file's name
};

std::vector<Converter> converters() {
    return {{"velbrum", velbrum_path(), "1\n0\n"}, {"quodex", quodex_path(), ""}};
}

std::string random_data(std::size_t size, unsigned seed) {
    std::mt19937 random(seed);
    std::string data(size, '\0');
    for (char& byte : data) byte = static_cast<char>(random());
    return data;
}

bool is_prefix(const std::string& part, const std::string& whole) {
    return part.size() <= whole.size() && whole.compare(0, part.size(), part) == 0;
}

class FileRoutes : public ::testing::Test {
  protected:
    std::string path(const std::string& name) const { return directory_.file(name); }

    // A whole conversion of DATA.BIN to FULL.RAW.
    std::string full_output(const Converter& converter) {
        unlink(path("FULL.RAW").c_str());
        const ProgramRun run = run_redirected({.program = converter.path,
                                               .arguments = {"DATA.BIN"},
                                               .input = converter.replies + "FULL.RAW\n",
                                               .directory = directory_.path()});
        EXPECT_EQ(run.exit_status, 0);
        return read_file(path("FULL.RAW"));
    }

    ScopedTempDir directory_;
};

// A tmpfs of 4, 8 or 12 KiB is full at output byte 4097, 8193 or 12289:
// the red, the green or the blue byte of a pixel. The tmpfs is mounted in
// a mount table of the run's own, and the output copied out of it.
TEST_F(FileRoutes, FullDiskAtEachByteOfAPixel) {
    const std::string data = random_data(10'000, 11);
    write_file(path("DATA.BIN"), data);
    std::filesystem::create_directory(path("MEDIUM"));
    const std::string script =
        "mount -t tmpfs -o size=\"$2\" tmpfs MEDIUM || exit 99\n"
        "\"$1\" DATA.BIN\n"
        "status=$?\n"
        "cat MEDIUM/OUT.RAW > OUT.RAW\n"
        "exit $status\n";
    for (const Converter& converter : converters()) {
        const std::string full = full_output(converter);
        for (int kib : {4, 8, 12}) {
            SCOPED_TRACE(std::string(converter.name) + " on " + std::to_string(kib) + " KiB");
            ProgramRun runs[2];
            std::string outputs[2];
            for (Route route : {Route::plain, Route::fewer_calls}) {
                unlink(path("OUT.RAW").c_str());
                const int r = static_cast<int>(route);
                runs[r] = run_redirected({.program = "/usr/bin/unshare",
                                          .arguments = {"-m", "sh", "-c", script, "sh",
                                                        converter.path, std::to_string(kib) + "k"},
                                          .input = converter.replies + "MEDIUM/OUT.RAW\n",
                                          .environment = environment_for(route),
                                          .directory = directory_.path()});
                if (runs[r].exit_status == 99 ||
                    runs[r].errors.find("unshare") != std::string::npos) {
                    GTEST_SKIP() << "no tmpfs can be mounted here: " << runs[r].errors;
                }
                outputs[r] = read_file(path("OUT.RAW"));
            }
            EXPECT_EQ(runs[0].exit_status, 61);
            EXPECT_EQ(runs[1].exit_status, 61);
            EXPECT_NE(runs[0].output.find("Disk full in module"), std::string::npos)
                << show_bytes(runs[0].output);
            EXPECT_EQ(runs[0].output, runs[1].output);
            EXPECT_EQ(outputs[0].size(), static_cast<std::size_t>(kib) * 1024);
            EXPECT_TRUE(outputs[0] == outputs[1]) << "the outputs differ";
            EXPECT_TRUE(is_prefix(outputs[0], full)) << "not what the conversion writes";
            EXPECT_EQ(read_file(path("DATA.BIN")), data);
        }
    }
}

// Starts a converter on DATA.BIN and kills it once it has shown
// `progress_lines` progress lines; returns its wait status.
int kill_mid_run(const Converter& converter, Route route, const std::string& directory,
                 int progress_lines) {
    int input[2], output[2];
    if (pipe(input) != 0 || pipe(output) != 0) return -1;
    const pid_t child = fork();
    if (child == 0) {
        dup2(input[0], 0);
        dup2(output[1], 1);
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, 2);
        for (int fd : {input[0], input[1], output[0], output[1], null}) close(fd);
        if (chdir(directory.c_str()) != 0) _exit(127);
        for (const auto& [name, value] : environment_for(route))
            setenv(name.c_str(), value.c_str(), 1);
        execl(converter.path.c_str(), converter.path.c_str(), "DATA.BIN",
              static_cast<char*>(nullptr));
        _exit(127);
    }
    close(input[0]);
    close(output[1]);
    const std::string replies = converter.replies + "OUT.RAW\n";
    if (write(input[1], replies.data(), replies.size()) != static_cast<ssize_t>(replies.size()))
        return -1;
    close(input[1]);
    std::string shown;
    int lines = 0;
    char buffer[65536];
    while (lines < progress_lines) {
        const ssize_t count = read(output[0], buffer, sizeof buffer);
        if (count <= 0) break;
        shown.append(buffer, static_cast<std::size_t>(count));
        lines = 0;
        for (std::size_t at = 0; (at = shown.find("% done", at)) != std::string::npos; ++at)
            ++lines;
        if (shown.size() > 1'000'000) shown.erase(0, shown.size() - 100);
    }
    kill(child, SIGKILL);
    close(output[0]);
    int status = 0;
    waitpid(child, &status, 0);
    return status;
}

// Every byte written is in the file at once: a conversion killed in the
// middle leaves a beginning of its output, and the data file unchanged.
TEST_F(FileRoutes, KilledMidRunLeavesABeginningOfTheOutput) {
    const std::string data = random_data(128 * 1024, 23);
    write_file(path("DATA.BIN"), data);
    for (const Converter& converter : converters()) {
        const std::string full = full_output(converter);
        for (Route route : {Route::plain, Route::fewer_calls}) {
            SCOPED_TRACE(std::string(converter.name) +
                         (route == Route::plain ? " plain" : " fewer calls"));
            unlink(path("OUT.RAW").c_str());
            const int status = kill_mid_run(converter, route, directory_.path(), 2000);
            ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "status " << status;
            const std::string output = read_file(path("OUT.RAW"));
            EXPECT_GE(output.size(), 3u * 2000);
            EXPECT_LT(output.size(), full.size());
            EXPECT_TRUE(is_prefix(output, full)) << "not a beginning of the whole output";
            EXPECT_EQ(read_file(path("DATA.BIN")), data);
        }
    }
}

}  // namespace
