#include "zorvanik-find/picture_shape.h"

#include <gtest/gtest.h>

namespace {

Candidate indexed(int width, int height) { return {PictureKind::indexed, 0, 0, width, height, 0}; }

TEST(ShapePlausibility, NarrowPicturesOfUsualShapesKeepTheirScore) {
    for (const Candidate& picture :
         {indexed(8, 256), indexed(12, 171), indexed(9, 228), indexed(16, 700), indexed(320, 200),
          indexed(24, 1378), indexed(1024, 87)}) {
        EXPECT_EQ(shape_plausibility(picture), 1.0) << picture.width_px << "x" << picture.height_px;
    }
}

TEST(ShapePlausibility, TablesReadAtTheirRecordSizeCountForLittle) {
    // Directories, offset tables and sound read 4 to 16 bytes wide.
    for (const Candidate& table : {indexed(8, 1083), indexed(12, 1439), indexed(4, 2000),
                                   Candidate{PictureKind::direct, -1, 28, 8, 1105, 0}}) {
        EXPECT_LT(shape_plausibility(table), 0.2) << table.width_px << "x" << table.height_px;
    }
    // The taller, the less.
    EXPECT_LT(shape_plausibility(indexed(8, 2000)), shape_plausibility(indexed(8, 1000)));
}

// A few rows line up at almost any row length by chance: a reading of
// fewer than 8 rows counts for less, one of 8 keeps its score.
TEST(ShapePlausibility, AReadingOfFewRowsCountsForLess) {
    for (const Candidate& strip : {indexed(539, 4), indexed(320, 7), indexed(40, 5)})
        EXPECT_LT(shape_plausibility(strip), 0.6) << strip.width_px << "x" << strip.height_px;
    EXPECT_EQ(shape_plausibility(indexed(320, 8)), 1.0);
    EXPECT_EQ(shape_plausibility(indexed(47, 44)), 1.0);
}

}  // namespace
