/*
 * Leaves the graphics screen before printing, so that the closing empty line goes to the text
 * screen.
 */
#include "zorvanik/quit_path.h"

#include "common/byte_file.h"
#include "common/console.h"
#include "common/program_end.h"
#include "display/display.h"
#include "zorvanik/inspector_state.h"

void take_quit_path() {
    enter_text_screen();
    close_file({data_file});
    print_text("", LineEnd::yes);
    end_program();
}
