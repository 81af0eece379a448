#pragma once

#include <string_view>

// Sets up the services before a tool's first step: the module name of the
// failure report, and from whether standard input and output are the
// terminal, the console's sink (terminal or redirected bytes), the keys and
// echo of the prompts, the ends' key wait, and the signal handlers. A set-up that cannot be made
// ends with "Out of memory" or "Error during run-time initialization".
void start_tool(std::string_view module_name);

// The banner every tool starts with: an empty line, the title line with the
// character 27 between its two pieces, the version line, an empty line.
void print_banner(std::string_view program_name, std::string_view version_line);
