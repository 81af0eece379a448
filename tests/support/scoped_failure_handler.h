#pragma once

#include "common/failure.h"
#include "support/raised_error.h"

// Raised errors go to `handler` (thrown as RaisedError unless another is
// given) for as long as the value lives; then to the handler before.
class ScopedFailureHandler {
  public:
    explicit ScopedFailureHandler(FailureHandler handler = throw_raised_error)
        : previous_(set_failure_handler(handler)) {}
    ~ScopedFailureHandler() { set_failure_handler(previous_); }
    ScopedFailureHandler(const ScopedFailureHandler&) = delete;
    ScopedFailureHandler& operator=(const ScopedFailureHandler&) = delete;

  private:
    FailureHandler previous_;
};
