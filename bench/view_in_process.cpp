// One linear view of 64,000 points at width 320, many times in one process
// (the inspector's own palette load, view and status lines on the headless
// screen, through the byte-file service as it is), against the per-byte
// floor in the same process: the size question (fstat) and the read
// (pread) of every point, and nothing else.
//   view_in_process DATA [VIEWS]
// DATA must hold at least 64,001 bytes. Prints one line:
//   view_ms floor_ms view_user_ms view_system_ms floor_user_ms floor_system_ms by_rules_ms
// the medians of wall time per view and the processor time per view over
// all views, user and system apart; last the median of the same view with
// every step taken by the numeric rules.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "common/byte_file.h"
#include "display/display.h"
#include "terminal/tool_start.h"
#include "zorvanik/inspector_state.h"
#include "zorvanik/palette_load.h"
#include "zorvanik/views.h"

namespace {

using Clock = std::chrono::steady_clock;

struct Times {
    double user_ms = 0;
    double system_ms = 0;
};

Times processor_times() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    auto ms = [](timeval t) {
        return static_cast<double>(t.tv_sec) * 1000.0 + static_cast<double>(t.tv_usec) / 1000.0;
    };
    return {ms(usage.ru_utime), ms(usage.ru_stime)};
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// The floor of one view: exactly the platform calls it cannot do without.
unsigned floor_view(int descriptor, long long header) {
    unsigned sum = 0;
    long long position = header + 1;
    for (int point = 0; point < 64000; ++point, ++position) {
        struct stat status {};
        fstat(descriptor, &status);
        if (position > status.st_size) break;
        unsigned char byte = 0;
        if (pread(descriptor, &byte, 1, position - 1) != 1) byte = 0;
        sum += byte;
    }
    return sum;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2 && argc != 3) {
        std::fprintf(stderr, "usage: view_in_process DATA [VIEWS]\n");
        return 2;
    }
    const int views = argc == 3 ? std::atoi(argv[2]) : 50;
    setenv("ZORVANIK_DISPLAY", "headless", 1);
    unsetenv("ZORVANIK_SNAPSHOT");
    // The status lines go where a script's would: redirected, to nowhere.
    const int results = dup(STDOUT_FILENO);
    const int nowhere = open("/dev/null", O_WRONLY);
    dup2(nowhere, STDOUT_FILENO);

    start_tool("ZORVANIK");
    open_for_bytes(argv[1], data_file);
    inspector.palette_location = 1;
    inspector.width = 320;
    enter_graphics_screen();
    load_palette();

    std::vector<double> view_ms;
    const Times view_start = processor_times();
    for (int i = 0; i < views; ++i) {
        // Header 1 and 0 in turn: every view draws all 64,000 points anew.
        inspector.header = static_cast<float>((i + 1) % 2);
        const Clock::time_point start = Clock::now();
        draw_linear_view();
        view_ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    }
    const Times view_end = processor_times();

    // The same views with every step by the numeric rules.
    std::vector<double> by_rules_ms;
    for (int i = 0; i < views; ++i) {
        inspector.header = static_cast<float>((i + 1) % 2);
        const Clock::time_point start = Clock::now();
        draw_linear_view(ViewArithmetic::by_the_rules);
        by_rules_ms.push_back(
            std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    }

    const int descriptor = open(argv[1], O_RDWR);
    std::vector<double> floor_ms;
    unsigned sum = 0;
    const Times floor_start = processor_times();
    for (int i = 0; i < views; ++i) {
        const Clock::time_point start = Clock::now();
        sum += floor_view(descriptor, (i + 1) % 2);
        floor_ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    }
    const Times floor_end = processor_times();
    close(descriptor);

    char line[256];
    std::snprintf(line, sizeof line, "%.3f %.3f %.3f %.3f %.3f %.3f %.3f%s\n", median(view_ms),
                  median(floor_ms), (view_end.user_ms - view_start.user_ms) / views,
                  (view_end.system_ms - view_start.system_ms) / views,
                  (floor_end.user_ms - floor_start.user_ms) / views,
                  (floor_end.system_ms - floor_start.system_ms) / views, median(by_rules_ms),
                  sum == 0xFFFFFFFFu ? " " : "");
    if (write(results, line, std::char_traits<char>::length(line)) < 0) return 2;
    return 0;
}
