#pragma once

#include <array>

#include "display/palette_colour.h"

// The palette that the 320x200 screen of 256 colours starts with.
const std::array<PaletteColour, palette_entries>& default_palette();
