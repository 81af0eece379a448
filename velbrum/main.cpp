#include "common/program_end.h"
#include "common/tool_start.h"

int main() {
    start_tool("VELBRUM");
    print_banner("velbrum", "Version 0.2 - By the Zorvanik suite");
    end_program();
}
