#pragma once

#include <source_location>
#include <string_view>

#include "common/byte_file.h"

// Every tool reads its data file under number 1; a converter writes its
// output file under number 2.
inline constexpr FileNumber data_file{1};
inline constexpr FileNumber output_file{2};

// The steps every tool takes with its data file: the "Opening " line, the
// open under number 1, the "Size : " line and an empty line.
void open_data_file(std::string_view name,
                    std::source_location site = std::source_location::current());

// Opens a converter's output file under number 2 (never emptied, so a
// longer file keeps its tail). An output that is the data file itself (the
// same device and inode, whatever the name) fails with 55 "File already
// open" before anything is written: writing it would change bytes still to
// be read and make it grow as fast as it is read.
void open_output_file(std::string_view name,
                      std::source_location site = std::source_location::current());
