#pragma once

#include <cstdint>
#include <vector>

namespace sample {

// The direct-colour picture of DIRECT.DAT: 320 x 200 colour words, row by
// row from the top left. A ringed planet over an evening sea, a lighthouse
// and the words "DIRECT COLOUR" over a band of every hue: smooth shading
// that only direct colour can show.
std::vector<std::uint16_t> draw_direct_picture();

}  // namespace sample
