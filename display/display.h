#pragma once

#include <cstdint>
#include <optional>
#include <source_location>
#include <string>
#include <string_view>

#include "common/key.h"
#include "common/numbers.h"
#include "display/text_screen.h"

// The indexed display and keyboard: the text screen the tools start on, and
// a graphics screen of 320x200 points holding palette indices, with 256
// palette entries of three 6-bit channels, a text layer of 40x25 cells of
// 8x8 points and a key poll that never waits.

// Switches to the graphics screen: all points 0, the default palette, text
// position row 1, column 1. 5 "Illegal function call" when no backend can
// show it. Nothing happens when it is in use already.
void enter_graphics_screen(std::source_location site = std::source_location::current());

// Switches to a cleared text screen of 25 rows with the columns of the
// screen in use (40 after the graphics screen). Nothing happens when the
// text screen is in use already.
void enter_text_screen(std::source_location site = std::source_location::current());

// Sets a palette entry from blue * 65536 + green * 256 + red (6-bit
// channels, all other bits 0; 5 "Illegal function call" otherwise). Only the
// low 8 bits of the entry number count; the value -1 changes nothing. On
// the text screen the value is checked and then ignored: the graphics
// screen starts with the default palette.
void set_palette_entry(std::int16_t entry, std::int32_t colour,
                       std::source_location site = std::source_location::current());

// Stores the low 8 bits of `colour` at (x, y), each rounded to nearest
// (ties to even) and cut to its low 16 bits; points off the screen are
// dropped. 5 "Illegal function call" on the text screen, 6 "Overflow" for
// coordinates beyond 32 bits.
void plot_point(Working x, Working y, std::int16_t colour,
                std::source_location site = std::source_location::current());

// plot_point for coordinates that are whole numbers already: the same
// point, the same errors, without the rounding.
void plot_whole_point(std::int32_t x, std::int32_t y, std::int16_t colour,
                      std::source_location site = std::source_location::current());

// The next key without waiting (an idle poll may rest up to about 10 ms,
// so that a key loop does not burn a core): none when none was waiting,
// else a key that gives a character or a scan code.
// With standard input redirected, each of its bytes is one key. When no
// more keys can come (the end of that input, the window closed) the
// program ends normally.
Key poll_key();

// The key that poll_key would give next, without taking it and without
// waiting: empty when none is waiting, and also when the backend cannot
// tell (part of a key has come, or it keeps no queue of its own), so that
// nothing may be assumed of an empty answer.
Key peek_key();

// Whether a picture that a key already waiting replaces at once is shown,
// and, for the inspector's key loop, drawn (zorvanik/replaced_view.h):
// skipping only spares pictures that nobody could see, so every snapshot,
// every byte of redirected output and the last picture are the same either
// way. show_every draws and shows every picture, for comparison (also
// ZORVANIK_PRESENT=every).
enum class PictureSkipping { skip_replaced, show_every };
void set_picture_skipping(PictureSkipping skipping);
PictureSkipping picture_skipping();

// The title of the window that shows the graphics screen: the tool, its
// data file and whatever the tool adds.
void set_display_title(std::string_view title);
// The title as it was set last, for tests and diagnostics.
const std::string& display_title();

class ScreenModel;
// The graphics screen as it is now, for tests, diagnostics and the
// inspector's views; nullptr on the text screen.
const ScreenModel* graphics_screen_model();
