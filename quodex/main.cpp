#include "common/program_end.h"
#include "common/tool_start.h"

int main() {
    start_tool("QUODEX");
    print_banner("quodex", "Version 0.001 Alpha - By the Zorvanik suite");
    end_program();
}
