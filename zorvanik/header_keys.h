#pragma once

#include <optional>

#include "common/key.h"
#include "common/numbers.h"

// The keys that move the header, and how far: a, d by 20 bytes, A, D by
// one, W, S by a row of `width` bytes, w, s by ten rows, x by two hundred.
// The key loop moves by these steps, and the look ahead at a waiting key
// (replaced_view.h) works out where it will lead from the same table.

// The step of a header key at `width`, formed as the key loop adds it;
// nothing for any other key.
std::optional<Working> header_step(char key, float width);
std::optional<Working> header_step(const Key& key, float width);
