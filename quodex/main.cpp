#include <string>

#include "common/command_line.h"
#include "common/console.h"
#include "common/program_end.h"
#include "common/tool_start.h"

int main(int argc, char** argv) {
    start_tool("QUODEX");
    print_banner("quodex", "Version 0.001 Alpha - By the Zorvanik suite");
    const std::string file_name = read_command_line(argc, argv);
    if (texts_equal(file_name, "")) {
        print_text("Usage : quodex.exe [file]", LineEnd::yes);
        print_text("", LineEnd::yes);
        end_program();
    }
    end_program();
}
