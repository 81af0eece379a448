/*
 * Leads the user from a file name to a converted picture. With a name, it opens the data file,
 * asks for two numbers and an output name, and converts while both files are open. Without one, it
 * prints the usage line instead. Both branches end with an empty line and end_program.
 */
#include <string>

#include "common/byte_file.h"
#include "common/char_text.h"
#include "common/command_line.h"
#include "common/console.h"
#include "common/help_request.h"
#include "common/output_limit.h"
#include "common/program_end.h"
#include "common/prompt.h"
#include "common/tool_files.h"
#include "terminal/tool_start.h"
#include "velbrum/conversion.h"

// velbrum: an 8-bit indexed image and its palette of colour words, both in
// one data file, to headerless raw RGB.
int main(int argc, char** argv) {
    start_tool("VELBRUM");
    print_banner("velbrum", "Version 0.2 - By the Zorvanik suite");

    const std::string data_file_name = read_command_line(argc, argv);
    answer_help_request(data_file_name, "Usage : velbrum.exe [file]",
                        "Turns an 8-bit indexed image inside a file into headerless 24-bit raw\n"
                        "RGB, looking each pixel up in a palette of 256 colour words read from\n"
                        "the same file. Answer the palette location and the header found with\n"
                        "zorvanik, and the name of the output file.\n"
                        "The manual: man velbrum once installed, or from the source tree:\n"
                        "man -l docs/man/velbrum.1");
    if (texts_equal(data_file_name, "")) {
        print_text("Usage : velbrum.exe [file]", LineEnd::yes);
    } else {
        open_data_file(data_file_name);

        const float palette_location = prompt_for_single("Pallete location :");
        const float header = prompt_for_single("Header :");
        const std::string output_file_name = prompt_for_text("Output file (plase add .RAW):");

        // Opened once all the answers are in and before the conversion, which writes to it from
        // its first pixel on.
        open_output_file(output_file_name);

        // Takes the data file's size, so that file must be open by now. The header is the one the
        // conversion gets, so the count matches the pixels it will take.
        warn_of_output_limit("velbrum", indexed_pixel_count(file_size(data_file), header));
        convert_indexed_pixels(palette_location, header);
        close_file({data_file, output_file});
    }

    print_text("", LineEnd::yes);
    end_program();
}
