#pragma once

#include <source_location>

#include "common/error_number.h"

// Raises a numbered error. `site` is the place in the tool's own code from
// which the failing service was called: services take it as a defaulted
// last parameter and pass it on, so it names the tool's line, not theirs.
// Does not return: by default the failure report ends the program.
[[noreturn]] void raise_error(ErrorNumber number,
                              std::source_location site = std::source_location::current());

// What raise_error calls. Tests install one that throws, so that a
// service's failures can be observed without ending the test program.
using FailureHandler = void (*)(ErrorNumber number, std::source_location site);
FailureHandler set_failure_handler(FailureHandler handler);
