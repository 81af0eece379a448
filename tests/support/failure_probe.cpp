// A small program for end-to-end tests of the program ends: each argument
// is one step.
//   print:TEXT   prints TEXT and a line end
//   raise:N      raises error number N
//   break        the break end
//   sleep        waits for a signal
//   nap:MS       sleeps MS milliseconds (signals it handles end it at once)
//   signal:N     sends itself signal N
//   rewrite:N    rewrites a progress line at row 10 N times
//   end          the normal end
#include <signal.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "common/console.h"
#include "common/failure.h"
#include "common/program_end.h"
#include "terminal/tool_start.h"

int main(int argc, char** argv) {
    start_tool("QUODEX");
    for (int i = 1; i < argc; ++i) {
        std::string step = argv[i];
        if (step.rfind("print:", 0) == 0) {
            print_text(step.substr(6), LineEnd::yes);
        } else if (step.rfind("raise:", 0) == 0) {
            raise_error(static_cast<ErrorNumber>(std::atoi(step.c_str() + 6)));
        } else if (step.rfind("rewrite:", 0) == 0) {
            const int count = std::atoi(step.c_str() + 8);
            for (int k = 1; k <= count; ++k) {
                set_console_position({10, 1});
                print_number(k * 100.0L / count, NumberKind::double_precision, LineEnd::no);
                print_text("% done...   ", LineEnd::yes);
            }
        } else if (step.rfind("nap:", 0) == 0) {
            flush_console();
            usleep(static_cast<useconds_t>(std::atoi(step.c_str() + 4)) * 1000);
        } else if (step.rfind("signal:", 0) == 0) {
            kill(getpid(), std::atoi(step.c_str() + 7));
        } else if (step == "break") {
            break_end();
        } else if (step == "sleep") {
            flush_console();
            for (;;) pause();
        }
    }
    end_program();
}
