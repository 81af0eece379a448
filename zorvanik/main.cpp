/*
 * Fills the shared inspector state from the command line and two prompts, loads the palette, draws
 * the first picture and hands over to the key loop. Control never comes back from there: the
 * program ends through the quit path.
 */
#include <string>

#include "common/char_text.h"
#include "common/command_line.h"
#include "common/console.h"
#include "common/help_request.h"
#include "common/prompt.h"
#include "common/tool_files.h"
#include "display/display.h"
#include "terminal/tool_start.h"
#include "zorvanik/inspector_state.h"
#include "zorvanik/key_loop.h"
#include "zorvanik/palette_load.h"
#include "zorvanik/quit_path.h"
#include "zorvanik/views.h"

int main(int argc, char** argv) {
    start_tool("ZORVANIK");
    print_banner("zorvanik", "Version 0.3 - By the Zorvanik suite");

    inspector.file_name = read_command_line(argc, argv);
    answer_help_request(inspector.file_name, "Usage : zorvanik.exe [filename]",
                        "Shows the bytes of a file as a 320x200 picture of palette indices,\n"
                        "coloured by 256 colour words read from the same file. Answer the\n"
                        "palette location and the width, then move through the file with\n"
                        "single keys until the picture looks right, and note the numbers.\n"
                        "The manual: man zorvanik once installed, or from the source tree:\n"
                        "man -l docs/man/zorvanik.1");
    if (texts_equal(inspector.file_name, "")) {
        print_text("Usage : zorvanik.exe [filename]", LineEnd::yes);
        take_quit_path();
    }

    open_data_file(inspector.file_name);

    // Neither answer is checked here: load_palette raises a location below 1 to 1, and a width of
    // 1 or less gives one pixel a row.
    inspector.palette_location = prompt_for_single("Pallete location :");
    inspector.width = prompt_for_single("Width :");

    set_display_title("zorvanik - " + inspector.file_name);
    enter_graphics_screen();
    inspector.header = 0;
    // Equal to the header because the view at 0 is drawn just below; the key loop redraws only
    // once the two differ.
    inspector.previous_header = 0;
    load_palette();
    draw_linear_view();
    run_key_loop();
}
