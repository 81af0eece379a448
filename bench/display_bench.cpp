// What one view of the inspector costs on the headless screen: 64,000
// points, a palette load of 256 entries, and the key poll's present. The
// point and palette calls only change the model, so a picture should cost
// about 64,000 times one point.
#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "common/console.h"
#include "display/display.h"

namespace {

using Clock = std::chrono::steady_clock;

double nanoseconds_since(Clock::time_point start) {
    return std::chrono::duration<double, std::nano>(Clock::now() - start).count();
}

}  // namespace

int main() {
    setenv("ZORVANIK_DISPLAY", "headless", 1);
    enter_graphics_screen();
    constexpr int pictures = 200;

    Clock::time_point start = Clock::now();
    for (int picture = 0; picture < pictures; ++picture) {
        for (int y = 0; y < 200; ++y) {
            for (int x = 0; x < 320; ++x)
                plot_point(x, y, static_cast<std::int16_t>(x + y + picture));
        }
    }
    const double picture_ns = nanoseconds_since(start) / pictures;

    // The linear view plots whole numbers, which need no rounding.
    start = Clock::now();
    for (int picture = 0; picture < pictures; ++picture) {
        for (int y = 0; y < 200; ++y) {
            for (int x = 0; x < 320; ++x)
                plot_whole_point(x, y, static_cast<std::int16_t>(x + y + picture));
        }
    }
    const double whole_picture_ns = nanoseconds_since(start) / pictures;

    start = Clock::now();
    for (int load = 0; load < pictures; ++load) {
        for (int entry = 0; entry < 256; ++entry) {
            set_palette_entry(static_cast<std::int16_t>(entry), (entry + load) % 64);
        }
    }
    const double palette_ns = nanoseconds_since(start) / pictures;

    enter_text_screen();
    std::printf("picture of 64000 points: %.0f us (%.1f ns a point)\n", picture_ns / 1000,
                picture_ns / 64000);
    std::printf("picture of 64000 whole points: %.0f us (%.1f ns a point)\n",
                whole_picture_ns / 1000, whole_picture_ns / 64000);
    std::printf("palette load of 256 entries: %.1f us\n", palette_ns / 1000);
    return 0;
}
