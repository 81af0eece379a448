#pragma once

#include <string_view>

// A Linux user's first try is `tool --help`. When the whole command line is
// --help or -h (upper-cased like every command line: --HELP, -H), this
// prints the usage line, what the tool does and where its manual is;
// --version prints nothing more than the banner already shown. Either way
// the program then ends normally. Any other command line returns, and is
// the data file name as always; a file really named --help is reached as
// ./--help.
void answer_help_request(std::string_view command_line, std::string_view usage_line,
                         std::string_view description);
