#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The inspector keys that bring its header from 0 to a given value at a
// given width: x (200 rows on), s and w (10 rows on and back), S and W (one
// row on and back), d and a (20 bytes on and back), D and A (one byte on and
// back). Keys that move on come first, so that the header never drops below
// 0 on the way, where the inspector would hold it.

struct KeyRun {
    char key = 0;
    std::int64_t count = 0;
};

// As few key presses as this search finds, in the order to press them.
std::vector<KeyRun> keys_to_header(std::int64_t header, int width_px);

// How far one key moves the header at `width_px`.
std::int64_t header_step_of(char key, int width_px);

// "S S S", or for long runs "x (12 times) s S d d"; "none" for no key.
std::string describe_keys(const std::vector<KeyRun>& keys);
