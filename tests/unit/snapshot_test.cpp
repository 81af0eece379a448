/*
 * Checks how palette channels become bytes and which picture leaving the graphics screen writes.
 * The second test draws through the display calls over a console held in memory, then compares the
 * PNG with a golden one. The environment names the headless display and the output path before the
 * graphics screen is entered.
 */
#include "display/snapshot.h"

#include <gtest/gtest.h>

#include "common/console.h"
#include "display/display.h"
#include "support/memory_console.h"
#include "support/png_image.h"
#include "support/process.h"
#include "support/scoped_environment.h"

namespace {

TEST(Snapshot, ChannelsBecomeBytesRoundedToNearest) {
    struct Case {
        std::uint8_t channel;
        std::uint8_t byte;
    };
    // The scale is 255 / 63: channel 32 gives 129.52 and so 130, where cutting off would give 129.
    const Case cases[] = {{0, 0},    {1, 4},    {2, 8},    {21, 85},
                          {32, 130}, {42, 170}, {62, 251}, {63, 255}};
    for (const Case& c : cases) EXPECT_EQ(channel_byte(c.channel), c.byte) << int(c.channel);
}

// A screen of every palette index, a changed palette entry, points off
// the screen and status text: leaving the graphics screen writes it.
TEST(Snapshot, LeavingTheGraphicsScreenWritesThePicture) {
    ScopedTempDir directory;
    const std::string path = directory.file("screen.png");
    const ScopedEnvironment environment{{"ZORVANIK_DISPLAY", "headless"},
                                        {"ZORVANIK_SNAPSHOT", path}};
    use_memory_console(80, 25);
    enter_graphics_screen();
    for (int y = 0; y < 200; ++y) {
        // Both x / 20 and y / 13 run from 0 to 15, so the 256 blocks hold one index each; the
        // lowest blocks are 5 points high instead of 13.
        for (int x = 0; x < 320; ++x)
            plot_point(x, y, static_cast<std::int16_t>((x / 20) + 16 * (y / 13)));
    }
    plot_point(-5, 10, 15);
    set_palette_entry(3, 63 * 65536 + 32 * 256 + 1);
    place_cursor(19, 20);
    print_text("Pallete:", LineEnd::no);
    print_number(1234, NumberKind::single, LineEnd::yes);
    place_cursor(25, 1);
    print_text("Zorvanik 320x200", LineEnd::no);
    enter_text_screen();
    EXPECT_EQ(compare_with_golden(path, GOLDEN_DIR "/display_snapshot.png"), "");
}

}  // namespace
