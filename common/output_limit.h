#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// A converter writes its output at 32-bit file positions, so an output file
// ends at byte 2,147,483,647: 715,827,882 whole pixels of three bytes. A
// pixel whose bytes would lie beyond stops the conversion with 6
// "Overflow" before any of them is written.
inline constexpr std::int64_t last_output_position = 2'147'483'647;
inline constexpr std::int64_t most_output_pixels = last_output_position / 3;

// The warning line (without its line end) for a conversion of `pixels`
// pixels that cannot all be written; empty when they fit.
std::string output_limit_warning(std::string_view program, std::int64_t pixels);

// Writes that warning on standard error, after what the console holds, when
// there is one. Standard output gets nothing.
void warn_of_output_limit(std::string_view program, std::int64_t pixels);
