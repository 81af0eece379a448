#pragma once

#include <string>

// The command-line text after the program name, as the tools take their
// data file name from it: the arguments joined with single blanks, leading
// blanks skipped, a-z turned into A-Z, every other byte kept (trailing
// blanks too). Empty when there is nothing but blanks.
std::string read_command_line(int argc, char** argv);
