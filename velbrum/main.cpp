#include <string>

#include "common/command_line.h"
#include "common/console.h"
#include "common/program_end.h"
#include "common/tool_start.h"

int main(int argc, char** argv) {
    start_tool("VELBRUM");
    print_banner("velbrum", "Version 0.2 - By the Zorvanik suite");
    const std::string file_name = read_command_line(argc, argv);
    if (texts_equal(file_name, "")) {
        print_text("Usage : velbrum.exe [file]", LineEnd::yes);
        print_text("", LineEnd::yes);
        end_program();
    }
    end_program();
}
