#pragma once

#include <string>

#include "common/numbers.h"
#include "common/tool_files.h"

// The inspector's lasting state, read and changed by the palette load, the
// views and the key loop for the whole run.
//
// The header, the palette location and the views' read positions are
// position counters, kept with store_counter: in single precision up to
// 16,777,216, where single precision holds every whole number, and exactly
// beyond, so that on larger files they still step by single bytes. The
// width is a single like every other tool value.
using PositionCounter = Working;

struct InspectorState {
    // The data file's name as the command line gave it.
    std::string file_name;
    // Position of the high byte of palette entry 0; raised to 1 by every
    // palette load, not before.
    PositionCounter palette_location = 0;
    // Pixels per row of the linear view, length of a row of tiles; never
    // clamped.
    float width = 0;
    // Bytes before the first pixel; raised to 0 after every key.
    PositionCounter header = 0;
    // The header of the last drawing of the linear view.
    PositionCounter previous_header = 0;
};

extern InspectorState inspector;
