/*
 * Pins the exact text of picture listings, shell-quoted names and progress lines. The cases build
 * picture records by hand, so no picture file is read. Records hold positions counted from 0, with
 * -1 where a picture has no palette, and the expected strings show them turned into tab-separated
 * lines, a ranked table and commands to copy.
 */
#include "zorvanik-find/listing.h"

#include <gtest/gtest.h>

#include "zorvanik-find/progress_line.h"

namespace {

TEST(Listing, TsvLines) {
    // The palette prints one higher than stored, 256 as 257, and -1 as a dash. The score is
    // rounded to four decimals.
    EXPECT_EQ(tsv_line({PictureKind::indexed, 256, 960, 320, 200, 0.78484}),
              "indexed\t257\t960\t320\t200\t0.7848\n");
    EXPECT_EQ(tsv_line({PictureKind::direct, -1, 4097, 77, 9, 1}),
              "direct\t-\t4097\t77\t9\t1.0000\n");
}

TEST(Listing, ShellQuoting) {
    struct Case {
        const char* text;
        const char* quoted;
    };
    // An apostrophe cannot stand inside single quotes, so the quotes close, an escaped one follows
    // and they open again. Empty text needs its own pair of quotes, or the shell would drop the
    // argument.
    for (const Case& c : {Case{"GAME.DAT", "GAME.DAT"}, Case{"dir/a-b_c.dat", "dir/a-b_c.dat"},
                          Case{"two words", "'two words'"}, Case{"it's", "'it'\\''s'"},
                          Case{"", "''"}, Case{"rgb:OUT.RAW[0]", "'rgb:OUT.RAW[0]'"}}) {
        EXPECT_EQ(shell_quoted(c.text), c.quoted);
    }
}

// A direct-colour picture that starts later is cut out first, since quodex
// reads colour words from the first byte; one at the start is not.
TEST(Listing, HowToUseEachKind) {
    // tail counts bytes from 1, so header 4097 becomes +4098. Two bytes a pixel give 77 x 9 x 2 =
    // 1386 for head.
    const std::string text = format_listing("my game.dat", 300000,
                                            {{PictureKind::direct, -1, 4097, 77, 9, 0.9},
                                             {PictureKind::indexed, 99, 1109, 77, 61, 0.5},
                                             {PictureKind::direct, -1, 0, 320, 200, 0.4}},
                                            3);
    EXPECT_EQ(text,
              "my game.dat: 300000 bytes\n"
              "\n"
              " rank  kind      palette     header  width  height  score\n"
              "    1  direct          -       4097     77       9  0.900\n"
              "    2  indexed       100       1109     77      61  0.500\n"
              "    3  direct          -          0    320     200  0.400\n"
              "\n"
              "The palette location counts from 1, the header (the first pixel's offset) from 0,\n"
              "as zorvanik and velbrum take them.\n"
              "\n"
              "1. Direct-colour picture, 77 x 9 pixels, header 4097\n"
              "   cut out: tail -c +4098 'my game.dat' | head -c 1386 > PICTURE1.DAT\n"
              "   convert: printf 'PICTURE1.RAW\\n' | quodex PICTURE1.DAT\n"
              "            convert -size 77x9 -depth 8 'rgb:PICTURE1.RAW[0]' picture1.png\n"
              "\n"
              "2. Indexed picture, 77 x 61 pixels, header 1109, palette location 100\n"
              "   look:    zorvanik 'my game.dat'\n"
              "            answer  Pallete location :100  and  Width :77\n"
              "            keys    s S (5 times) a a A (6 times)   (header 0 to 1109)\n"
              "   convert: printf '100\\n1109\\nPICTURE2.RAW\\n' | velbrum 'my game.dat'\n"
              "            convert -size 77x61 -depth 8 'rgb:PICTURE2.RAW[0]' picture2.png\n"
              "\n"
              "3. Direct-colour picture, 320 x 200 pixels, header 0\n"
              "   convert: printf 'PICTURE3.RAW\\n' | quodex 'my game.dat'\n"
              "            convert -size 320x200 -depth 8 'rgb:PICTURE3.RAW[0]' picture3.png\n");
    // Without pictures only the size line and the notice remain, with no table or notes.
    EXPECT_EQ(format_listing("EMPTY.DAT", 12, {}, 3), "EMPTY.DAT: 12 bytes\nNo pictures found\n");
}

TEST(Listing, ProgressText) {
    // No time has passed here, so the rate must come out as 0.0 and not as a division by zero.
    EXPECT_EQ(progress_text(0, 100, 0), "Scanning   0%  0.0 MiB/s");
    // 3 MiB of 12 MiB in half a second is 25% at 6 MiB/s.
    EXPECT_EQ(progress_text(3 << 20, 12 << 20, 0.5), "Scanning  25%  6.0 MiB/s");
    EXPECT_EQ(progress_text(12 << 20, 12 << 20, 2), "Scanning 100%  6.0 MiB/s");
}

}  // namespace
