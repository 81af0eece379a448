/*
 * Runs the finder from the command line. main parses the arguments and answers help and version
 * requests itself; a scan goes to run, which opens the data file, searches it, prints the results
 * and then writes the PNG files asked for. Results go to standard output, while errors go to
 * standard error, so that scripts can read the first alone. The outcome travels back as a
 * FinderExit and becomes the process's exit status.
 */
#include <cstdio>
#include <string>
#include <vector>

#include "zorvanik-find/contact_sheet.h"
#include "zorvanik-find/finder.h"
#include "zorvanik-find/finder_options.h"
#include "zorvanik-find/listing.h"
#include "zorvanik-find/mapped_file.h"
#include "zorvanik-find/png_file.h"
#include "zorvanik-find/progress_line.h"

namespace {

// Exit statuses: 0 also when nothing was found, which is an answer.
enum class FinderExit : int { success = 0, failure = 1, bad_command_line = 2 };

constexpr char program[] = "zorvanik-find";
constexpr int explained_candidates = 3;

// A scoped enum does not turn into an int by itself, so main's return values pass through here.
int finish(FinderExit status) { return static_cast<int>(status); }

// Flushes standard output first, so that results already printed come before the message when both
// streams go to one place. The status it returns can end the run at once or be kept while the run
// goes on.
FinderExit report_failure(const std::string& message) {
    std::fflush(stdout);
    std::fprintf(stderr, "%s: %s\n", program, message.c_str());
    return FinderExit::failure;
}

// Writes by length and without a format string, so a percent sign in a file name comes out
// unchanged.
void print(const std::string& text) { std::fwrite(text.data(), 1, text.size(), stdout); }

// `reason` is used only for the missing and unreadable outcomes; the other messages say all there
// is to say. There is no default case, so a compiler can warn when an outcome is added but not
// handled.
std::string open_failure(OpenOutcome outcome, const std::string& path, const std::string& reason) {
    switch (outcome) {
        case OpenOutcome::missing:
            return "cannot open " + path + ": " + reason;
        case OpenOutcome::unreadable:
            return "cannot read " + path + ": " + reason;
        case OpenOutcome::directory:
            return path + " is a directory, not a data file";
        case OpenOutcome::not_regular:
            return path + " is not a regular file";
        case OpenOutcome::empty:
            return path + " is empty";
        case OpenOutcome::too_large:
            return path + " is larger than 2 GiB - 1 byte, the most that the tools can address";
        case OpenOutcome::opened:
            break;
    }
    return "";
}

// An output that is the data file itself (same device and inode, whatever
// the name) is refused before anything is written.
bool names_data_file(const std::string& path, const MappedFile& data) {
    FileIdentity identity;
    // A path whose identity cannot be had counts as a different file, and the run goes on.
    return identity_of_path(path, identity) && identity == data.identity();
}

// The field lists under --tsv repeat what tsv_line writes; keep them in step.
void print_help() {
    print(std::string(finder_usage_line) + "\n\n" +
          "Finds the pictures in a file by itself: 8-bit indexed pictures with their\n"
          "palette of 256 colour words in the same file (for zorvanik and velbrum), and\n"
          "15-bit direct-colour pictures (for quodex). Prints them best first, and for\n"
          "the first few the replies, the inspector keys and the commands that turn\n"
          "each into a PNG.\n\n"
          "  --tsv               one tab-separated line per picture, nothing else:\n"
          "                      indexed PALLOC HEADER WIDTH HEIGHT SCORE or\n"
          "                      direct - HEADER WIDTH HEIGHT SCORE\n"
          "  --top N             how many pictures to print and draw (5)\n"
          "  --png SHEET.png     also draw them into one contact sheet\n"
          "  --save N FILE.png   write picture N (its rank, from 1) as a PNG\n"
          "  --help, -h          this text; --version the version\n\n"
          "The manual: man zorvanik-find once installed, or from the source tree:\n"
          "man -l docs/man/zorvanik-find.1\n");
}

FinderExit run(const FinderOptions& options) {
    MappedFile data;
    std::string reason;
    const OpenOutcome outcome = data.open(options.data_path, reason);
    if (outcome != OpenOutcome::opened)
        return report_failure(open_failure(outcome, options.data_path, reason));
    // Both outputs are checked before the search, so a refusal does not come after a long scan. An
    // empty path means that the output was not asked for.
    for (const std::string* output : {&options.sheet_path, &options.save_path}) {
        if (!output->empty() && names_data_file(*output, data)) {
            return report_failure(*output + " is the data file; it is not overwritten");
        }
    }

    ProgressLine progress;
    const std::vector<Candidate> found = find_pictures(
        data.bytes(),
        [&](std::uint64_t done, std::uint64_t total) { progress.report(done, total); });
    progress.finish();

    // The first `top` candidates, or all when fewer were found: with 5 asked for and 3 found, 3
    // are kept. `top` must not be negative, as it is added to the start of the list.
    std::vector<Candidate> shown(
        found.begin(), found.begin() + std::min<std::ptrdiff_t>(options.top, std::ssize(found)));
    if (options.form == OutputForm::tsv) {
        for (const Candidate& candidate : shown) print(tsv_line(candidate));
        // Sent to standard error, so that a script reading the lines gets none instead of one that
        // is no candidate.
        if (found.empty()) std::fprintf(stderr, "%s\n", nothing_found_line);
    } else {
        print(format_listing(options.data_path, data.bytes().size(), shown, explained_candidates));
    }

    FinderExit status = FinderExit::success;
    if (!options.sheet_path.empty()) {
        const std::string failure =
            write_png_file(options.sheet_path, draw_contact_sheet(data.bytes(), shown));
        if (!failure.empty()) {
            // The failure is kept and not returned, so a picture to save is still written after
            // the sheet could not be.
            status = report_failure("cannot write " + options.sheet_path + ": " + failure);
        } else if (options.form == OutputForm::listing) {
            print("\nContact sheet: " + options.sheet_path + "\n");
        }
    }
    if (options.save_rank > 0) {
        // The rank counts in all that was found, not only in what was printed: --save 8 works with
        // --top 5 when at least 8 pictures were found. This test must come before the index below.
        if (options.save_rank > std::ssize(found)) {
            return report_failure("there is no picture " + std::to_string(options.save_rank) +
                                  " to save (" + std::to_string(found.size()) + " found)");
        }
        const Candidate& chosen = found[static_cast<std::size_t>(options.save_rank - 1)];
        // Row by row: a picture may be nearly as large as its file.
        const PaletteLevels palette = palette_of(data.bytes(), chosen);
        const std::string failure = write_png_rows(
            options.save_path, chosen.width_px, chosen.height_px,
            [&](int y, std::uint8_t* row) { render_row(data.bytes(), chosen, palette, y, row); });
        if (!failure.empty()) {
            status = report_failure("cannot write " + options.save_path + ": " + failure);
        } else if (options.form == OutputForm::listing) {
            print("Picture " + std::to_string(options.save_rank) + ": " + options.save_path + "\n");
        }
    }
    // A successful save does not reset the status, so an earlier failure of the contact sheet
    // still decides the exit status.
    return status;
}

}  // namespace

int main(int argc, char** argv) {
    // The first argument is the program's own name and is left out.
    const ParsedOptions parsed =
        parse_finder_options(std::vector<std::string>(argv + 1, argv + argc));
    if (!parsed.error.empty()) {
        std::fprintf(stderr, "%s: %s (see %s --help)\n", program, parsed.error.c_str(), program);
        return finish(FinderExit::bad_command_line);
    }
    // Help and version return before any data file is opened, so they work without one.
    switch (parsed.options.request) {
        case FinderRequest::help:
            print_help();
            return finish(FinderExit::success);
        case FinderRequest::version:
            print(std::string(program) + " " + SUITE_VERSION + " (Zorvanik suite)\n");
            return finish(FinderExit::success);
        case FinderRequest::scan:
            break;
    }
    return finish(run(parsed.options));
}
