#pragma once

#include <cstdint>

#include "display/screen_model.h"

// The 8x8 glyphs of the graphics screen's text layer: the printable ASCII
// characters, and for some other codes the shapes of the PC character set
// (arrows, shades, half blocks). Codes without a drawing are blank.
const GlyphRows& glyph_of(std::uint8_t code);
