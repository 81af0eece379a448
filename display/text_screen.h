#pragma once

#include <cstdint>
#include <optional>
#include <source_location>

#include "common/text_grid.h"

// The text-screen side of the display: placing the text position and the
// return to the start-up screen. The converters need only this, so it is a
// target of its own that pulls in no graphics backend; the graphics screen
// hooks itself in while it is in use.

// Sets the text position of the screen in use; a part left out keeps its
// value. Row 1 to 25, column 1 to the screen's columns, else 5 "Illegal
// function call".
void place_cursor(std::optional<std::int16_t> row, std::optional<std::int16_t> column,
                  std::source_location site = std::source_location::current());

// The screen action of every end: back to the text screen found at start.
void restore_start_screen();

// Hands restore_start_screen to the program's screen actions, once; every
// display operation calls it first, so that from the first one on every end
// returns to the start-up screen.
void take_screen_action();

// What the graphics screen adds to the two operations above while it is in
// use; nullptr gives the text screen back.
struct GraphicsScreenHooks {
    // The graphics screen's text layer takes the position that place_cursor set.
    void (*follow_position)(TextPosition position);
    // Leaves the graphics screen for the text screen.
    void (*leave)();
};
void set_graphics_screen_hooks(const GraphicsScreenHooks* hooks);
