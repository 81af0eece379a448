/*
 * Passes a raised error to the installed handler, if there is one, and goes on to report_failure
 * unless that handler leaves by throwing.
 */
#include "common/failure.h"

#include <cstdlib>

#include "common/program_end.h"

namespace {

FailureHandler current_handler = nullptr;

}  // namespace

FailureHandler set_failure_handler(FailureHandler handler) {
    FailureHandler previous = current_handler;
    current_handler = handler;
    // Handed back so that the caller can restore it later.
    return previous;
}

void raise_error(ErrorNumber number, std::source_location site) {
    if (current_handler != nullptr) current_handler(number, site);
    report_failure(number, site);
}
