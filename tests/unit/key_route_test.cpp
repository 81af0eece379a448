#include "zorvanik-find/key_route.h"

#include <gtest/gtest.h>

#include "support/inspector_fixture.h"
#include "zorvanik/key_loop.h"

namespace {

using KeyRoute = InspectorFixture;

// The keys, pressed in the inspector itself, bring its header from 0 to
// exactly the found one.
TEST_F(KeyRoute, InspectorKeysReachTheHeader) {
    open_data(std::string(4096, '\x01'));
    struct Case {
        std::int64_t header;
        int width_px;
    };
    for (const Case& c : {Case{960, 320}, Case{0, 320}, Case{1109, 77}, Case{731, 256}, Case{19, 8},
                          Case{64961, 333}, Case{5, 1024}, Case{1999, 9}, Case{123457, 1000}}) {
        SCOPED_TRACE(std::to_string(c.header) + " at width " + std::to_string(c.width_px));
        inspector.width = static_cast<float>(c.width_px);
        inspector.header = 0;
        inspector.previous_header = 0;
        for (const KeyRun& run : keys_to_header(c.header, c.width_px)) {
            for (std::int64_t k = 0; k < run.count; ++k)
                handle_key(character_key(static_cast<std::uint8_t>(run.key)));
        }
        EXPECT_EQ(inspector.header, c.header);
    }
}

TEST(KeyRouteText, ShortAndLongRuns) {
    EXPECT_EQ(describe_keys(keys_to_header(960, 320)), "S S S");
    EXPECT_EQ(describe_keys(keys_to_header(0, 320)), "none");
    // 731 at 256: three rows less 37 bytes, two steps of 20 back and 3 on.
    EXPECT_EQ(describe_keys(keys_to_header(731, 256)), "S S S D D D a a");
    EXPECT_EQ(describe_keys(keys_to_header(64000 * 12, 320)), "x (12 times)");
}

}  // namespace
