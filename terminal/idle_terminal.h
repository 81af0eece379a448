#pragma once

#include "terminal/raw_mode.h"

// The terminal that standard input is, while a window takes the keys: what
// is typed into the terminal meanwhile is not echoed there, and at the end
// (also after a signal) it is discarded, so that it does not reach the
// shell's next command line.
class IdleTerminal {
  public:
    // Nothing happens when standard input is no terminal.
    void start();
    void stop() { mode_.give_back(); }

  private:
    RawMode mode_;
};
