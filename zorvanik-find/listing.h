#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "zorvanik-find/candidate.h"

// What the finder prints on standard output.

// One candidate for scripts, tab-separated and ending in a line feed:
// "indexed PALLOC HEADER WIDTH HEIGHT SCORE" or "direct - HEADER WIDTH
// HEIGHT SCORE", the palette location 1-based, the header 0-based, the
// score with four decimals.
std::string tsv_line(const Candidate& candidate);

// The listing for people: a table of `candidates` (best first) and, for the
// first `explained` of them, how to look at each in the inspector and turn
// it into a PNG with the converters and ImageMagick. `data_name` is the
// data file as the user named it; "No pictures found" when there are none.
std::string format_listing(const std::string& data_name, std::uint64_t size_bytes,
                           const std::vector<Candidate>& candidates, int explained);

// `text` as one word for a POSIX shell: as it is when it holds only safe
// characters, else in single quotes.
std::string shell_quoted(const std::string& text);

inline constexpr char nothing_found_line[] = "No pictures found";
