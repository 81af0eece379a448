/*
 * Turns found candidates into text, either one tab-separated line each or a listing for people,
 * and leaves the printing to the caller. The listing is a table in the order given, followed by
 * instructions for the first few entries, which explain puts together from the key route and the
 * converter commands. A candidate's rank is its place in the list plus one, and the same number
 * goes into its output file names. File names pass through shell_quoted before they enter a
 * command.
 */
#include "zorvanik-find/listing.h"

#include <cstdio>

#include "zorvanik-find/key_route.h"

namespace {

std::string fixed(double value, int decimals) {
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    return text;
}

// Text wider than its column comes back whole: the row shifts but no digit is lost. The test also
// keeps the unsigned subtraction from wrapping.
std::string right(const std::string& text, std::size_t width) {
    return text.size() >= width ? text : std::string(width - text.size(), ' ') + text;
}

std::string number(std::int64_t value) { return std::to_string(value); }

// The commands that turn the converter's RAW into a PNG of the picture
// alone: its size, and the first frame of that size (the converters write
// every byte to the end of the file).
std::string png_command(const Candidate& candidate, const std::string& raw_name,
                        const std::string& png_name) {
    // The brackets of "[0]" are not among the plain characters, so this word comes out as
    // 'rgb:PICTURE1.RAW[0]' and the shell does not take them for a file name pattern.
    return "convert -size " + number(candidate.width_px) + "x" + number(candidate.height_px) +
           " -depth 8 " + shell_quoted("rgb:" + raw_name + "[0]") + " " + shell_quoted(png_name);
}

// Appends to `text` the steps for one candidate. The rank in the RAW, DAT and PNG names keeps the
// commands for one picture from overwriting the files of another.
void explain(std::string& text, int rank, const std::string& data_name,
             const Candidate& candidate) {
    const std::string file = shell_quoted(data_name);
    const std::string raw = "PICTURE" + number(rank) + ".RAW";
    const std::string png = "picture" + number(rank) + ".png";
    const std::string size = number(candidate.width_px) + " x " + number(candidate.height_px);
    if (candidate.kind == PictureKind::indexed) {
        const std::string palette = number(candidate.palette_location());
        const std::string header = number(candidate.header);
        text += number(rank) + ". Indexed picture, " + size + " pixels, header " + header +
                ", palette location " + palette + "\n";
        text += "   look:    zorvanik " + file + "\n";
        text += "            answer  Pallete location :" + palette +
                "  and  Width :" + number(candidate.width_px) + "\n";
        text += "            keys    " +
                describe_keys(keys_to_header(candidate.header, candidate.width_px)) +
                "   (header 0 to " + header + ")\n";
        // The doubled backslash leaves \n in the printed command, where printf turns it into a
        // line feed; velbrum thus gets palette location, header and output name as three lines.
        text += "   convert: printf '" + palette + "\\n" + header + "\\n" + raw +
                "\\n' | velbrum " + file + "\n";
        text += "            " + png_command(candidate, raw, png) + "\n";
        return;
    }
    const std::string header = number(candidate.header);
    text += number(rank) + ". Direct-colour picture, " + size + " pixels, header " + header + "\n";
    std::string source = file;
    if (candidate.header != 0) {
        // quodex reads colour words from the file's first byte on.
        source = "PICTURE" + number(rank) + ".DAT";
        // tail counts bytes from 1, so a header of 100 becomes +101; head then stops after the
        // picture's own bytes. With header 0 this step is left out and quodex gets the data file
        // itself.
        text += "   cut out: tail -c +" + number(candidate.header + 1) + " " + file +
                " | head -c " + number(candidate.byte_count()) + " > " + source + "\n";
    }
    text += "   convert: printf '" + raw + "\\n' | quodex " + source + "\n";
    text += "            " + png_command(candidate, raw, png) + "\n";
}

}  // namespace

std::string tsv_line(const Candidate& candidate) {
    // The "-" holds the palette's place, so that the later fields have the same column numbers for
    // both kinds.
    const std::string palette =
        candidate.kind == PictureKind::indexed ? number(candidate.palette_location()) : "-";
    return std::string(candidate.kind == PictureKind::indexed ? "indexed" : "direct") + "\t" +
           palette + "\t" + number(candidate.header) + "\t" + number(candidate.width_px) + "\t" +
           number(candidate.height_px) + "\t" + fixed(candidate.score, 4) + "\n";
}

std::string shell_quoted(const std::string& text) {
    // An empty text counts as not plain and becomes '', since unquoted it would vanish from the
    // command.
    bool plain = !text.empty();
    for (char c : text) {
        const bool safe = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                          (c >= '0' && c <= '9') || c == '.' || c == '_' || c == '-' || c == '/' ||
                          c == '+' || c == ',' || c == ':' || c == '@' || c == '%' || c == '=';
        if (!safe) plain = false;
    }
    if (plain) return text;
    std::string quoted = "'";
    for (char c : text) {
        if (c == '\'') {
            // A single quote cannot stand inside single quotes: close them, add an escaped quote,
            // open them again. So it's becomes 'it'\''s'.
            quoted += "'\\''";
        } else {
            quoted += c;
        }
    }
    return quoted + "'";
}

std::string format_listing(const std::string& data_name, std::uint64_t size_bytes,
                           const std::vector<Candidate>& candidates, int explained) {
    std::string text = data_name + ": " + std::to_string(size_bytes) + " bytes\n";
    if (candidates.empty()) return text + nothing_found_line + "\n";
    text += "\n rank  kind      palette     header  width  height  score\n";
    for (std::size_t k = 0; k < candidates.size(); ++k) {
        const Candidate& c = candidates[k];
        const bool indexed = c.kind == PictureKind::indexed;
        // The widths match the heading above: 5 for the rank, 2 blanks, 8 for the kind, then 9,
        // 11, 7, 8 and 7. Change the two together.
        text += right(number(static_cast<std::int64_t>(k) + 1), 5) + "  " +
                (indexed ? "indexed " : "direct  ") +
                right(indexed ? number(c.palette_location()) : "-", 9) +
                right(number(c.header), 11) + right(number(c.width_px), 7) +
                right(number(c.height_px), 8) + right(fixed(c.score, 3), 7) + "\n";
    }
    text +=
        "\nThe palette location counts from 1, the header (the first pixel's offset) from 0,\n"
        "as zorvanik and velbrum take them.\n";
    // Negative values are raised to 0 before the cast, which would otherwise make them huge and
    // explain the whole list. With 3 asked for and 2 candidates, 2 are explained.
    const std::size_t shown =
        std::min(candidates.size(), static_cast<std::size_t>(std::max(0, explained)));
    for (std::size_t k = 0; k < shown; ++k) {
        text += "\n";
        explain(text, static_cast<int>(k) + 1, data_name, candidates[k]);
    }
    return text;
}
