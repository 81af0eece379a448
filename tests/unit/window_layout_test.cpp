#include "display/window_layout.h"

#include <gtest/gtest.h>

namespace {

TEST(WindowLayout, ANewWindowAndItsFrameFitTheUsableArea) {
    struct Case {
        PixelSize usable;
        WindowBorders borders;
        PixelSize window;
    };
    const WindowBorders title_bar{30, 0, 0, 0};
    const WindowBorders frame{28, 4, 4, 4};
    const Case cases[] = {
        // The screens where the window came out as large as the screen.
        {{1600, 1000}, title_bar, {1280, 800}},
        {{1920, 1200}, title_bar, {1600, 1000}},
        {{1280, 800}, title_bar, {960, 600}},
        {{1920, 1160}, frame, {1600, 1000}},  // a panel already off the usable height
        {{1024, 768}, {}, {960, 600}},
        {{1600, 1000}, {}, {1600, 1000}},  // no frame: exactly the usable area
        {{640, 400}, frame, {320, 200}},
        {{330, 230}, title_bar, {320, 200}},
        // Not even once: the largest size of the screen's shape.
        {{300, 400}, {}, {300, 187}},
        {{640, 150}, title_bar, {192, 120}},
        {{0, 0}, title_bar, {1, 1}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(initial_window_size(c.usable, c.borders), c.window)
            << c.usable.width_px << "x" << c.usable.height_px << " less " << c.borders.top_px;
    }
}

TEST(WindowLayout, APictureKeepsWholeFactorsAndLetterboxesUntilNotEvenOnceFits) {
    struct Case {
        PixelSize area;
        PixelRect picture;
    };
    const Case cases[] = {
        {{320, 200}, {0, 0, 320, 200}},
        {{960, 600}, {0, 0, 960, 600}},
        {{700, 300}, {190, 50, 320, 200}},  // showed 1.5x, with uneven strokes
        {{1000, 650}, {20, 25, 960, 600}},
        {{2000, 410}, {680, 5, 640, 400}},
        {{639, 399}, {159, 99, 320, 200}},
        {{160, 100}, {0, 0, 160, 100}},  // a fraction only below 1x
        {{300, 400}, {0, 106, 300, 187}},
        {{640, 150}, {200, 0, 240, 150}},
        {{0, 0}, {0, 0, 1, 1}},
    };
    for (const Case& c : cases) {
        const PixelRect got = fit_picture(c.area);
        EXPECT_EQ(got, c.picture) << c.area.width_px << "x" << c.area.height_px << ": " << got.x_px
                                  << "," << got.y_px << " " << got.width_px << "x" << got.height_px;
    }
}

}  // namespace
