#pragma once

// The process exit status. A failure report exits with its error number
// (5 to 76), so scripts can tell a failed run from a good one.
enum class ExitStatus : int {
    success = 0,
    startup_failure = 1,
    break_end = 130,
};
