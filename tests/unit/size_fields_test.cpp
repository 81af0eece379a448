#include "zorvanik-find/size_fields.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A picture of 264 x 20 one-byte pixels in rows that repeat (each pixel the
// same as the one below it), after `fields`, with `after` following it.
std::vector<std::uint8_t> file_with(const std::vector<std::uint8_t>& fields,
                                    const std::vector<std::uint8_t>& after) {
    std::vector<std::uint8_t> bytes(100, 0);
    for (std::uint8_t byte : fields) bytes.push_back(byte);
    for (int row = 0; row < 20; ++row) {
        for (int x = 0; x < 264; ++x) bytes.push_back(static_cast<std::uint8_t>(1 + x % 50));
    }
    bytes.insert(bytes.end(), after.begin(), after.end());
    return bytes;
}

// Fields a few bytes off the header found, in either byte order, give the
// header and height; a picture found taller than its fields is cut to them,
// one found much shorter than they say, or of a width far from theirs, is
// left alone.
TEST(SizeFields, FieldsTellTheHeaderAndHeight) {
    const std::vector<std::uint8_t> after(600, 7);
    struct Case {
        const char* what;
        std::vector<std::uint8_t> fields;
        Candidate found;
        ByteOffset header;
        int height_px;
    };
    for (const Case& c : {
             Case{"little-endian",
                  {8, 1, 20, 0},
                  {PictureKind::indexed, 0, 101, 264, 20, 0},
                  104,
                  20},
             Case{"big-endian", {1, 8, 0, 20}, {PictureKind::indexed, 0, 110, 264, 20, 0}, 104, 20},
             Case{"grown past", {8, 1, 20, 0}, {PictureKind::indexed, 0, 104, 264, 22, 0}, 104, 20},
             Case{"far shorter", {8, 1, 20, 0}, {PictureKind::indexed, 0, 104, 264, 3, 0}, 104, 3},
             Case{"another width",
                  {8, 1, 20, 0},
                  {PictureKind::indexed, 0, 101, 250, 20, 0},
                  101,
                  20},
         }) {
        SCOPED_TRACE(c.what);
        Candidate picture = c.found;
        snap_to_size_fields(file_with(c.fields, after), picture);
        EXPECT_EQ(picture.header, c.header);
        EXPECT_EQ(picture.height_px, c.height_px);
    }
    // A width found a pixel or two off, on a slant, is the fields' width.
    Candidate slanted{PictureKind::indexed, 0, 104, 263, 20, 0};
    snap_to_size_fields(file_with({8, 1, 20, 0}, after), slanted);
    EXPECT_EQ(slanted.width_px, 264);
    EXPECT_EQ(slanted.height_px, 20);
}

// 264 and 258 big-endian, [1 8 1 2], read the same a byte on little-endian,
// [8 1 2 1]: the first byte after the earlier reading is the picture's when
// it is the same as the pixel below it (and the later reading's last byte is
// not the same as the one above it), the fields' when the other way round.
TEST(SizeFields, FieldsThatReadTheSameAByteOn) {
    auto file = [](ByteOffset header) {
        std::vector<std::uint8_t> bytes(static_cast<std::size_t>(header - 5), 0);
        // (Big-endian: the byte before the fields is 0, as before many.)
        const std::vector<std::uint8_t> fields = header == 104
                                                     ? std::vector<std::uint8_t>{0, 1, 8, 1, 2}
                                                     : std::vector<std::uint8_t>{1, 8, 1, 2, 1};
        bytes.insert(bytes.end(), fields.begin(), fields.end());
        for (int row = 0; row < 258; ++row) {
            for (int x = 0; x < 264; ++x) bytes.push_back(static_cast<std::uint8_t>(1 + x % 50));
        }
        bytes.push_back(99);
        return bytes;
    };
    for (ByteOffset header : {104, 105}) {
        const std::vector<std::uint8_t> bytes = file(header);
        for (ByteOffset found : {104, 105}) {
            SCOPED_TRACE("picture at " + std::to_string(header) + ", found at " +
                         std::to_string(found));
            Candidate picture{PictureKind::indexed, 0, found, 264, 258, 0};
            snap_to_size_fields(bytes, picture);
            EXPECT_EQ(picture.header, header);
            EXPECT_EQ(picture.height_px, 258);
        }
    }
}

// Fields anywhere from a row before the header found to the end found give
// the header and height when their picture ends exactly at that end: rows
// found to go on before the picture, or a start found part of a row late.
// Fields whose picture ends elsewhere, of another width, or more than a
// row before the header found leave the picture alone.
TEST(SizeFields, FieldsOfAPictureEndingWhereItsRowsEnd) {
    const std::vector<std::uint8_t> after(600, 7);
    const ByteOffset end = 104 + 264 * 20;
    struct Case {
        const char* what;
        std::vector<std::uint8_t> fields;
        Candidate found;
        ByteOffset found_end;
        ByteOffset header;
        int height_px;
    };
    for (const Case& c : {
             Case{"grown back",
                  {8, 1, 20, 0},
                  {PictureKind::indexed, 0, 2, 264, 21, 0},
                  end,
                  104,
                  20},
             Case{"big-endian",
                  {1, 8, 0, 20},
                  {PictureKind::indexed, 0, 2, 264, 21, 0},
                  end,
                  104,
                  20},
             Case{"part of a row late",
                  {8, 1, 20, 0},
                  {PictureKind::indexed, 0, 242, 264, 19, 0},
                  end,
                  104,
                  20},
             Case{"direct colour",
                  {132, 0, 20, 0},
                  {PictureKind::direct, -1, 2, 132, 21, 0},
                  end,
                  104,
                  20},
             Case{"more than a row late",
                  {8, 1, 20, 0},
                  {PictureKind::indexed, 0, 378, 264, 19, 0},
                  end,
                  378,
                  19},
             Case{"ending elsewhere",
                  {8, 1, 20, 0},
                  {PictureKind::indexed, 0, 2, 264, 22, 0},
                  end + 264,
                  2,
                  22},
             Case{"another width",
                  {8, 1, 20, 0},
                  {PictureKind::indexed, 0, 2, 250, 21, 0},
                  end,
                  2,
                  21},
         }) {
        SCOPED_TRACE(c.what);
        Candidate picture = c.found;
        const bool moved =
            snap_to_fields_ending_at(file_with(c.fields, after), picture, c.found_end);
        EXPECT_EQ(moved, picture.header != c.found.header);
        EXPECT_EQ(picture.header, c.header);
        EXPECT_EQ(picture.height_px, c.height_px);
    }
}

// Fields inside the rows found give the header and height of a picture
// that is at least half of them and ends no more than a row past them,
// when their bytes are not alike the bytes a row below them as pixels are.
TEST(SizeFields, FieldsInsideTheRowsFound) {
    const std::vector<std::uint8_t> after(6000, 7);
    const ByteOffset end = 104 + 264 * 20;
    auto same = [](const std::vector<std::uint8_t>& bytes) {
        return [&bytes](ByteOffset a, ByteOffset b) {
            return bytes[static_cast<std::size_t>(a)] == bytes[static_cast<std::size_t>(b)];
        };
    };
    struct Case {
        const char* what;
        std::vector<std::uint8_t> fields;
        ByteOffset found_end;
        bool all_alike;
        bool moved;
    };
    for (const Case& c : {
             Case{"grown both ways", {8, 1, 20, 0}, end + 2 * 264, false, true},
             Case{"big-endian", {1, 8, 0, 20}, end + 2 * 264, false, true},
             Case{"under half the rows found", {8, 1, 20, 0}, end + 25 * 264, false, false},
             Case{"ending past the rows found", {8, 1, 20, 0}, end - 2 * 264, false, false},
             Case{"alike the row below", {8, 1, 20, 0}, end + 2 * 264, true, false},
         }) {
        SCOPED_TRACE(c.what);
        const std::vector<std::uint8_t> bytes = file_with(c.fields, after);
        Candidate picture{PictureKind::indexed, 0, 2, 264, 22, 0};
        const bool moved = c.all_alike
                               ? snap_to_fields_inside(bytes, picture, c.found_end,
                                                       [](ByteOffset, ByteOffset) { return true; })
                               : snap_to_fields_inside(bytes, picture, c.found_end, same(bytes));
        EXPECT_EQ(moved, c.moved);
        EXPECT_EQ(picture.header, c.moved ? 104 : 2);
        EXPECT_EQ(picture.height_px, c.moved ? 20 : 22);
    }
}

// Fields just before a header tell a picture's size only when they make
// it end exactly where it is known to end, with a width in range.
TEST(SizeFields, FieldsThatFillAPart) {
    struct Case {
        const char* what;
        std::vector<std::uint8_t> fields;
        ByteOffset end;  // from the header
        int pixel_bytes;
        int width_px;
        int height_px;
    };
    for (const Case& c : {
             Case{"little-endian", {28, 0, 74, 0}, 28 * 74, 1, 28, 74},
             Case{"big-endian", {0, 28, 0, 74}, 28 * 74, 1, 28, 74},
             Case{"colour words", {0, 28, 0, 74}, 2 * 28 * 74, 2, 28, 74},
             Case{"a byte short", {28, 0, 74, 0}, 28 * 74 - 1, 1, 0, 0},
             Case{"too narrow", {7, 0, 0, 1}, 7 * 256, 1, 0, 0},
             Case{"too wide", {1, 4, 4, 0}, 1025 * 4, 1, 0, 0},
             Case{"too low", {0, 2, 3, 0}, 512 * 3, 1, 0, 0},
         }) {
        SCOPED_TRACE(c.what);
        std::vector<std::uint8_t> bytes(10, 9);
        bytes.insert(bytes.end(), c.fields.begin(), c.fields.end());
        bytes.resize(bytes.size() + 2 * 28 * 74 + 100, 1);
        const FieldSize size = fields_filling(bytes, 14, 14 + c.end, c.pixel_bytes, 8, 1024);
        EXPECT_EQ(size.width_px, c.width_px);
        EXPECT_EQ(size.height_px, c.height_px);
    }
}

}  // namespace
