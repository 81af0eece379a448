#include "zorvanik/replaced_view.h"

#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "support/inspector_fixture.h"
#include "support/scattered_bytes.h"
#include "zorvanik/key_loop.h"
#include "zorvanik/views.h"

namespace {

using ReplacedView = InspectorFixture;

// The header each key leads to must be the one that the key loop itself
// reaches, or, where the loop would end the program or leave 32 bits,
// nothing.
TEST_F(ReplacedView, TheHeaderAfterAKeyIsTheOneTheKeyLoopReaches) {
    open_data("");
    const float big = std::numeric_limits<float>::max();
    for (const char key : std::string("adwsxADWSgq/bX")) {
        for (const PositionCounter header :
             {0.0L, 7.0L, 319.5L, 16777215.0L, 16777216.0L, 2147483000.0L, 3e38L}) {
            for (const float width : {320.0f, 100.5f, 0.0f, -5.0f, 3e7f, 1e30f, big}) {
                SCOPED_TRACE(std::string(1, key) + " at " +
                             std::to_string(static_cast<double>(header)) + ", width " +
                             std::to_string(width));
                const std::optional<PositionCounter> predicted =
                    header_after_key(character_key(static_cast<std::uint8_t>(key)), header, width);
                inspector.header = header;
                inspector.previous_header = header;
                inspector.width = width;
                const std::optional<ErrorNumber> error =
                    error_of([&] { handle_key(character_key(static_cast<std::uint8_t>(key))); });
                const bool header_key = std::string("adwsxADWS").find(key) != std::string::npos;
                if (!header_key) {
                    EXPECT_FALSE(predicted.has_value());
                } else if (error) {
                    EXPECT_EQ(*error, ErrorNumber::overflow);
                    EXPECT_FALSE(predicted.has_value());
                } else if (predicted) {
                    EXPECT_EQ(*predicted, inspector.header);
                } else {
                    // The step left 32 bits, on or (before the raise to 0) back.
                    EXPECT_TRUE(inspector.header > 2147483647.0L || inspector.header == 0);
                }
            }
        }
    }
}

TEST(ViewCoverage, TheNextViewCoversWhenItPlotsAtLeastAsManyPointsAtTheSameRows) {
    struct Case {
        PositionCounter header;
        PositionCounter next_header;
        float width;
        std::int32_t size_bytes;
        Coverage expected;
    };
    const Case cases[] = {
        // Both views a full screen.
        {0, 320, 320, 69000, Coverage::covers},
        {5000, 4980, 320, 69000, Coverage::covers},
        // Near the end the view further on plots fewer points.
        {5000, 5320, 320, 69000, Coverage::falls_short},
        {68999, 69019, 320, 69000, Coverage::falls_short},
        {4999, 5000, 320, 69000, Coverage::covers},
        {5000, 5001, 320, 69000, Coverage::falls_short},
        // Back from there it plots more; at and beyond the end both plot none.
        {5320, 5000, 320, 69000, Coverage::covers},
        {69000, 69020, 320, 69000, Coverage::covers},
        {70000, 64000, 320, 69000, Coverage::covers},
        // One pixel a row for a width of 1 or less: 200 points at most.
        {0, 1, 0, 1000, Coverage::covers},
        {800, 820, 0, 1000, Coverage::falls_short},
        {800, 780, -5, 1000, Coverage::covers},
        // 101 pixels a row.
        {100, 0, 100.5f, 20300, Coverage::covers},
        {100, 200, 100.5f, 20300, Coverage::falls_short},
        // Views that are not worked out in whole numbers.
        {0.5L, 20.5L, 320, 69000, Coverage::falls_short},
        {0, 0.5L, 320, 69000, Coverage::falls_short},
        {2147483647.0L, 2147483627.0L, 320, 69000, Coverage::falls_short},
        {20, 0, 3e7f, 69000, Coverage::falls_short},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(static_cast<double>(c.header)) + " then " +
                     std::to_string(static_cast<double>(c.next_header)) + ", width " +
                     std::to_string(c.width));
        EXPECT_EQ(next_view_coverage(c.header, c.next_header, c.width, c.size_bytes), c.expected);
    }
}

// Everything a screen holds that a present or a later drawing could show:
// the points, the palette and which cells still show a character of the
// text layer.
struct ScreenState {
    std::vector<std::uint8_t> points;
    std::vector<PaletteColour> palette;
    std::vector<int> characters;

    explicit ScreenState(const ScreenModel& model)
        : points(model.points(), model.points() + screen_width_px * screen_height_px),
          palette(model.palette().begin(), model.palette().end()) {
        for (int row = 1; row <= text_rows; ++row) {
            for (int column = 1; column <= text_columns; ++column) {
                const std::optional<std::uint8_t> code = model.cell_character(row, column);
                characters.push_back(code ? *code : -1);
            }
        }
    }
};

// Where two screens first differ, or empty when they agree.
std::string first_difference(const ScreenState& drawn, const ScreenState& covered) {
    for (std::size_t i = 0; i < drawn.points.size(); ++i) {
        if (drawn.points[i] != covered.points[i]) {
            return "point (" + std::to_string(i % screen_width_px) + ", " +
                   std::to_string(i / screen_width_px) + ")";
        }
    }
    if (drawn.palette != covered.palette) return "the palette";
    for (std::size_t i = 0; i < drawn.characters.size(); ++i) {
        if (drawn.characters[i] != covered.characters[i]) {
            return "the character of cell " + std::to_string(i / text_columns + 1) + ", " +
                   std::to_string(i % text_columns + 1) + ": " +
                   std::to_string(covered.characters[i]) + " instead of " +
                   std::to_string(drawn.characters[i]);
        }
    }
    return {};
}

// The argument for leaving a view out, on the screen itself: a view at the
// header, drawn in full or as a covered view, followed by the key whose
// view covers it, leaves the same points, palette and text cells. Its
// status lines are printed either way, and the next view's points cover
// their cells as they would after a drawing.
TEST_F(ReplacedView, ACoveredViewAndTheNextLeaveTheScreenThatDrawingBothLeaves) {
    struct Case {
        std::string name;
        std::function<std::string()> data;
        float width;
        std::vector<PositionCounter> earlier;  // views drawn before, as the loop drew them
        PositionCounter header;
        std::string key;
    };
    const Case cases[] = {
        // The screen between two runs of zero bytes: a drawing changes the
        // points of cells that still hold the blanks of the cleared screen,
        // so that they no longer count as text, although the next view
        // sets those points back to 0.
        {"blanks under zeros",
         [] {
             return std::string(64000, '\0') + scattered_bytes(64000, 3) + std::string(70000, '\0');
         },
         320,
         {0},
         64000,
         "x"},
        // A long status number (16,777,216 in exponent form) runs on into the
        // next text row, where the shorter one of the next view does not reach.
        {"long header form",
         [] { return std::string(16777000, '\0') + scattered_bytes(70000, 5); },
         320,
         {16777000},
         16777216,
         "A"},
        // A header number that is longer than the next one's leaves a
        // character of it beside the next.
        {"shorter number next", [] { return scattered_bytes(69000, 7); }, 100.5f, {1000}, 100, "W"},
        // Columns from 65,536 on land on the screen again from x 0, in the
        // same row, after the columns before them: at header 20 only column
        // 65,536 changes the blank cell at row 1, column 1, and the next
        // view leaves that cell blank again.
        {"columns wrapped",
         [] {
             std::string bytes(270000, '\0');
             bytes[20 + 65536] = '\x55';
             return bytes;
         },
         65600,
         {},
         20,
         "a"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        open_data(c.data());
        const std::int32_t size_bytes = file_size(data_file);
        const std::optional<PositionCounter> next =
            header_after_key(character_key(static_cast<std::uint8_t>(c.key[0])), c.header, c.width);
        ASSERT_TRUE(next.has_value());
        ASSERT_EQ(next_view_coverage(c.header, *next, c.width, size_bytes), Coverage::covers);
        std::optional<ScreenState> ends[2];
        for (int covered = 0; covered < 2; ++covered) {
            enter_text_screen();
            enter_graphics_screen();
            inspector = InspectorState{};
            inspector.palette_location = 1;
            inspector.width = c.width;
            for (const PositionCounter header : c.earlier) {
                inspector.header = header;
                draw_linear_view();
            }
            inspector.header = c.header;
            inspector.previous_header = c.header;
            if (covered == 1) {
                const std::optional<WholeView> view = whole_linear_view(c.header, c.width);
                ASSERT_TRUE(view.has_value());
                draw_covered_linear_view(*view, plotted_points(*view, size_bytes));
            } else {
                draw_linear_view();
            }
            handle_key(character_key(static_cast<std::uint8_t>(c.key[0])));
            EXPECT_EQ(inspector.header, *next);
            ends[covered] = ScreenState(screen());
        }
        EXPECT_EQ(first_difference(*ends[0], *ends[1]), "");
        enter_text_screen();
        close_file();
    }
}

}  // namespace
