#include "common/program_end.h"
#include "common/tool_start.h"

int main() {
    start_tool("ZORVANIK");
    print_banner("zorvanik", "Version 0.3 - By the Zorvanik suite");
    end_program();
}
