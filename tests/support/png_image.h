#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// An 8-bit RGB picture read from a PNG file, for comparing snapshots.
struct RgbImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgb;  // row by row, three bytes a point

    friend bool operator==(const RgbImage&, const RgbImage&) = default;
};

// Nothing when the file is missing or not an 8-bit RGB PNG.
std::optional<RgbImage> read_rgb_png(const std::string& path);
// The same from the bytes of a PNG; an indexed PNG comes as its colours.
std::optional<RgbImage> decode_rgb_png(const std::string& bytes);

// Compares the PNG at `actual_path` with the golden file `golden_path`
// point by point. On a mismatch (or a missing golden file) the actual
// picture is copied beside the golden one as <name>-ACTUAL.png, and the
// result says where the first difference lies.
std::string compare_with_golden(const std::string& actual_path, const std::string& golden_path);
