#pragma once

#include <optional>
#include <ostream>
#include <source_location>

#include "common/failure.h"

// Unit tests observe the errors a service raises as exceptions, instead of
// the failure report ending the test program.
struct RaisedError {
    ErrorNumber number;
};

[[noreturn]] inline void throw_raised_error(ErrorNumber number, std::source_location) {
    throw RaisedError{number};
}

// The error that `call` raises, if any.
template <typename Call>
std::optional<ErrorNumber> error_of(Call&& call) {
    try {
        call();
    } catch (const RaisedError& raised) {
        return raised.number;
    }
    return std::nullopt;
}

inline void PrintTo(ErrorNumber number, std::ostream* out) { *out << static_cast<int>(number); }
