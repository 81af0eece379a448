/*
 * The two files are opened under fixed numbers. The output is compared with the data file, so
 * open_data_file() comes first; passing `site` on lets errors point to the tool's call.
 */
#include "common/tool_files.h"

#include "common/console.h"
#include "common/failure.h"

void open_data_file(std::string_view name, std::source_location site) {
    print_text("Opening ", LineEnd::no);
    print_text(name, LineEnd::yes);
    open_for_bytes(name, data_file, site);
    print_text("Size : ", LineEnd::no);
    print_number(file_size(data_file, site), NumberKind::integer32, LineEnd::yes);
    print_text("", LineEnd::yes);
}

void open_output_file(std::string_view name, std::source_location site) {
    open_for_bytes(name, output_file, site);
    if (same_file(data_file, output_file, site)) raise_error(ErrorNumber::file_already_open, site);
}
