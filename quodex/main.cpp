#include <string>

#include "common/byte_file.h"
#include "common/command_line.h"
#include "common/console.h"
#include "common/error_number.h"
#include "common/failure.h"
#include "common/help_request.h"
#include "common/program_end.h"
#include "common/prompt.h"
#include "common/tool_start.h"
#include "quodex/conversion.h"

// quodex: a data file of 15-bit direct-colour pixels, one colour word each,
// to headerless raw RGB.
int main(int argc, char** argv) {
    start_tool("QUODEX");
    print_banner("quodex", "Version 0.001 Alpha - By the Zorvanik suite");

    const std::string data_file_name = read_command_line(argc, argv);
    answer_help_request(data_file_name, "Usage : quodex.exe [file]",
                        "Turns a file of 15-bit direct-colour pixels (two bytes each, high byte\n"
                        "first) into headerless 24-bit raw RGB. Answer the name of the output\n"
                        "file.\n"
                        "The manual: man quodex");
    if (texts_equal(data_file_name, "")) {
        print_text("Usage : quodex.exe [file]", LineEnd::yes);
    } else {
        print_text("Opening ", LineEnd::no);
        print_text(data_file_name, LineEnd::yes);
        open_for_bytes(data_file_name, data_file);
        print_text("Size : ", LineEnd::no);
        print_number(file_size(data_file), NumberKind::integer32, LineEnd::yes);
        print_text("", LineEnd::yes);

        const std::string output_file_name = prompt_for_text("Output file (plase add .RAW):");

        open_for_bytes(output_file_name, output_file);
        // Writing into the file being read would change words still to be
        // read and make it grow as fast as it is read.
        if (same_file(data_file, output_file)) raise_error(ErrorNumber::file_already_open);

        convert_colour_words(first_word);
        close_file({data_file, output_file});
    }

    print_text("", LineEnd::yes);
    end_program();
}
