#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/error_number.h"

// The rules a name must pass before the byte-file service hands it to the
// file system. They are the rules of short, case-blind names: no wildcard
// in the file's own name, at most one dot in a part, no part that begins
// with a dot, and a short list of characters that a name may not hold.

enum class PathStart { current_directory, root };
enum class TrailingSeparator { no, yes };

struct CheckedName {
    // A name rule that the name breaks: reported before the file number is
    // looked at.
    std::optional<ErrorNumber> refusal;
    // A device word ("SCRN:", "PIPE:", ...): no device offers byte access,
    // but this is reported only after the file number has been checked.
    std::optional<ErrorNumber> device_refusal;
    PathStart start = PathStart::current_directory;
    // The parts of the path once "." and ".." are applied; the last one is
    // the file's own name.
    std::vector<std::string> parts;
    // A name that ends in a separator names a directory; the file system
    // is left to say what that means.
    TrailingSeparator trailing = TrailingSeparator::no;
};

// Applies the device rule, the character rules, the path-part rules and the
// drive prefix rule, in that order. There is one drive here: "C:" (in either
// case) stands for this machine's file system with the current directory as
// the drive's current directory, so "C:NAME" is "NAME" and "C:\NAME" is
// "/NAME". Any other drive letter gives 68 "Device unavailable", checked
// after the other name rules. An empty name gives 52.
CheckedName check_file_name(std::string_view name);

// Equal apart from the case of the letters a-z.
bool equal_ignoring_case(std::string_view a, std::string_view b);
