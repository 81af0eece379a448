#pragma once

#include <string>
#include <vector>

// The finder's command line.

enum class FinderRequest { scan, help, version };
enum class OutputForm { listing, tsv };

struct FinderOptions {
    FinderRequest request = FinderRequest::scan;
    OutputForm form = OutputForm::listing;
    std::string data_path;
    int top = 5;
    std::string sheet_path;  // --png: empty for none
    int save_rank = 0;       // --save: 0 for none
    std::string save_path;
};

struct ParsedOptions {
    FinderOptions options;
    std::string error;  // empty when the command line is good
};

ParsedOptions parse_finder_options(const std::vector<std::string>& arguments);

inline constexpr char finder_usage_line[] =
    "Usage: zorvanik-find [--tsv] [--top N] [--png SHEET.png] [--save N PICTURE.png] FILE";
