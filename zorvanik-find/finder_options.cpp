/*
 * Reads the arguments once from left to right into options or a single error text. Help, version
 * or the first bad option ends the pass at once, so later arguments go unread. File names are only
 * gathered in the loop and counted after it, so help and version work without one.
 */
#include "zorvanik-find/finder_options.h"

#include <charconv>

namespace {

// A whole number from 1 on, or 0.
int positive_number(const std::string& text) {
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Parsing stops at the first character that is no digit, so "12x" leaves end short of the text
    // and gives 0, as does a number too big for int.
    if (error != std::errc() || end != text.data() + text.size() || value < 1) return 0;
    return value;
}

}  // namespace

ParsedOptions parse_finder_options(const std::vector<std::string>& arguments) {
    ParsedOptions parsed;
    FinderOptions& options = parsed.options;
    std::vector<std::string> files;
    bool options_end = false;
    for (std::size_t k = 0; k < arguments.size(); ++k) {
        const std::string& argument = arguments[k];
        const bool has_value = k + 1 < arguments.size();
        // A lone "-" counts as a file name, and after "--" so does "-a.bin".
        if (options_end || argument.empty() || argument[0] != '-' || argument == "-") {
            files.push_back(argument);
        } else if (argument == "--") {
            options_end = true;
        } else if (argument == "--help" || argument == "-h") {
            options.request = FinderRequest::help;
            return parsed;
        } else if (argument == "--version") {
            options.request = FinderRequest::version;
            return parsed;
        } else if (argument == "--tsv") {
            options.form = OutputForm::tsv;
        } else if (argument == "--top") {
            // The next argument is taken whatever it looks like: "--top --tsv" fails here.
            options.top = has_value ? positive_number(arguments[++k]) : 0;
            if (options.top == 0) {
                parsed.error = "--top needs a whole number from 1 on";
                return parsed;
            }
        } else if (argument == "--png") {
            if (!has_value || arguments[k + 1].empty()) {
                parsed.error = "--png needs the name of the contact sheet to write";
                return parsed;
            }
            options.sheet_path = arguments[++k];
        } else if (argument == "--save") {
            // With fewer than two arguments left the rank is 0, which keeps the test below from
            // reading past the end.
            options.save_rank = k + 2 < arguments.size() ? positive_number(arguments[k + 1]) : 0;
            if (options.save_rank == 0 || arguments[k + 2].empty()) {
                parsed.error = "--save needs a rank from 1 on and the name of the PNG to write";
                return parsed;
            }
            options.save_path = arguments[k + 2];
            // Skips rank and name; the loop's own step then moves on.
            k += 2;
        } else {
            parsed.error = "unknown option " + argument;
            return parsed;
        }
    }
    if (files.empty()) {
        parsed.error = "no data file named";
    } else if (files.size() > 1) {
        parsed.error = "one data file at a time (" + files[0] + ", " + files[1] + ")";
    } else {
        options.data_path = files[0];
    }
    return parsed;
}
