// Key-to-present latency of the inspector on the headless screen: the real
// palette load, views and key loop, with keys written into a pipe that
// stands in for standard input, as a script would feed them.
//   key_latency DATA COUNT
// Prints the median and the largest time in milliseconds from writing a
// key to the moment its full redraw is done and the next key poll presents
// the picture (the headless present hands the model over; it costs nothing
// measurable, so the time is the key's handling up to that present).
#include <fcntl.h>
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
#include "zorvanik/key_loop.h"
#include "zorvanik/palette_load.h"
#include "zorvanik/views.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: key_latency DATA COUNT\n");
        return 2;
    }
    const int count = std::atoi(argv[2]);
    setenv("ZORVANIK_DISPLAY", "headless", 1);
    int keys[2];
    if (pipe(keys) != 0) return 2;
    dup2(keys[0], STDIN_FILENO);
    const int nowhere = open("/dev/null", O_WRONLY);
    const int results = dup(STDOUT_FILENO);
    dup2(nowhere, STDOUT_FILENO);

    start_tool("ZORVANIK");
    open_for_bytes(argv[1], data_file);
    inspector.palette_location = 1;
    inspector.width = 320;
    enter_graphics_screen();
    load_palette();
    draw_linear_view();

    using Clock = std::chrono::steady_clock;
    std::vector<double> latencies_ms;
    for (int i = 0; i < count; ++i) {
        const char key = i % 2 == 0 ? 'D' : 'A';
        const Clock::time_point typed = Clock::now();
        if (write(keys[1], &key, 1) != 1) return 2;
        handle_key(poll_key());
        const Clock::time_point drawn = Clock::now();
        latencies_ms.push_back(std::chrono::duration<double, std::milli>(drawn - typed).count());
        // No key waiting: this poll presents, then waits for the next.
        (void)poll_key();
    }
    std::sort(latencies_ms.begin(), latencies_ms.end());
    const std::string line = std::to_string(latencies_ms[latencies_ms.size() / 2]) + " " +
                             std::to_string(latencies_ms.back()) + "\n";
    if (write(results, line.data(), line.size()) < 0) return 2;
    close(keys[1]);
    return 0;
}
