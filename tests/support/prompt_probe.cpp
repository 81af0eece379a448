// A small program for end-to-end tests of prompts: each argument is one
// step.
//   single:PROMPT  prompts for a single and prints the value read
//   text:PROMPT    prompts for a text and prints it between brackets
//   print:TEXT     prints TEXT and a line end
//   nap:MS         sleeps MS milliseconds
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "common/console.h"
#include "common/program_end.h"
#include "common/prompt.h"
#include "terminal/tool_start.h"

int main(int argc, char** argv) {
    start_tool("VELBRUM");
    for (int i = 1; i < argc; ++i) {
        std::string step = argv[i];
        if (step.rfind("single:", 0) == 0) {
            float value = prompt_for_single(step.substr(7));
            print_number(value, NumberKind::single, LineEnd::yes);
        } else if (step.rfind("text:", 0) == 0) {
            std::string text = prompt_for_text(step.substr(5));
            print_text("[" + text + "]", LineEnd::yes);
        } else if (step.rfind("nap:", 0) == 0) {
            flush_console();
            usleep(static_cast<useconds_t>(std::atoi(step.c_str() + 4)) * 1000);
        } else if (step.rfind("print:", 0) == 0) {
            print_text(step.substr(6), LineEnd::yes);
        }
    }
    end_program();
}
