#include "zorvanik-find/record_table.h"

#include <gtest/gtest.h>

#include "support/game_file.h"

namespace {

using namespace game_file;

// A table of four-byte records (a rising offset, a 0 and a flag byte) read
// as a picture weighs the least, a picture's own pixels 1, whatever their
// width; a direct-colour reading is not weighed at all.
TEST(RecordTable, RecordsReadAsAPictureWeighLeast) {
    Builder file;
    std::vector<std::uint8_t> records;
    std::uint32_t offset = 1280;
    std::uint32_t flag = 7;
    for (int k = 0; k < 1600; ++k) {
        offset += 40 + (flag & 63);
        flag = flag * 1103515245u + 12345u;
        records.insert(records.end(), {static_cast<std::uint8_t>(offset & 255),
                                       static_cast<std::uint8_t>(offset >> 8 & 255), 0,
                                       static_cast<std::uint8_t>(flag >> 16 & 255)});
    }
    const std::int64_t table = file.size();
    file.add_bytes(records);
    const Scene scene = draw_scene(160, 100, 3);
    const std::int64_t picture =
        file.add_indexed(indexed_pixels(scene, palette_for(scene, 256, 3), 256));
    const std::vector<std::uint8_t>& bytes = file.bytes();

    EXPECT_NEAR(record_plausibility(bytes, {PictureKind::indexed, 0, table, 24, 260, 0}),
                record_table_weight, 1e-9);
    EXPECT_EQ(record_plausibility(bytes, {PictureKind::indexed, 0, picture, 160, 100, 0}), 1);
    EXPECT_EQ(record_plausibility(bytes, {PictureKind::indexed, 0, picture, 40, 400, 0}), 1);
    EXPECT_EQ(record_plausibility(bytes, {PictureKind::direct, -1, table, 12, 260, 0}), 1);
}

// A picture is not measured at records of half its width or more: its left
// and right edges alike would look like fields.
TEST(RecordTable, NarrowPicturesAreMeasuredAtSmallRecordsOnly) {
    std::vector<std::uint8_t> bytes;
    for (int row = 0; row < 200; ++row) {
        for (int column = 0; column < 12; ++column) {
            const bool edge = column % 6 == 0;
            bytes.push_back(edge ? 9 : static_cast<std::uint8_t>(row * 7 + column * 13));
        }
    }
    EXPECT_EQ(record_plausibility(bytes, {PictureKind::indexed, 0, 0, 12, 200, 0}), 1);
}

}  // namespace
