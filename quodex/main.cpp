/*
 * Runs the tool from the command line to its end: an empty file name gets the usage line, any
 * other is opened, the output name is asked for, and the conversion runs between opening and
 * closing both files.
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
#include "quodex/conversion.h"
#include "terminal/tool_start.h"

// quodex: a data file of 15-bit direct-colour pixels, one colour word each,
// to headerless raw RGB.
int main(int argc, char** argv) {
    start_tool("QUODEX");
    print_banner("quodex", "Version 0.001 Alpha - By the Zorvanik suite");

    const std::string data_file_name = read_command_line(argc, argv);
    // Help is dealt with before the name is taken for a file to open.
    answer_help_request(data_file_name, "Usage : quodex.exe [file]",
                        "Turns a file of 15-bit direct-colour pixels (two bytes each, high byte\n"
                        "first) into headerless 24-bit raw RGB. Answer the name of the output\n"
                        "file.\n"
                        "The manual: man quodex once installed, or from the source tree:\n"
                        "man -l docs/man/quodex.1");
    if (texts_equal(data_file_name, "")) {
        print_text("Usage : quodex.exe [file]", LineEnd::yes);
    } else {
        open_data_file(data_file_name);

        const std::string output_file_name = prompt_for_text("Output file (plase add .RAW):");

        open_output_file(output_file_name);

        // The pixel count comes from the size of the data file, so this has to follow its opening;
        // it precedes the loop so that the warning comes before any pixel is written.
        warn_of_output_limit("quodex", colour_word_count(file_size(data_file)));
        convert_colour_words(first_word);
        close_file({data_file, output_file});
    }

    // Both branches arrive here, so the usage line and a conversion end the program the same way.
    print_text("", LineEnd::yes);
    end_program();
}
