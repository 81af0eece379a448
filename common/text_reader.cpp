/*
 * Leading blanks are dropped, then the first character decides between a quoted and a plain text.
 * An empty or blank reply reads as an empty text, not as a failure.
 */
#include "common/text_reader.h"

namespace {

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\n'; }

}  // namespace

std::optional<std::string> read_text_reply(std::string_view reply) {
    std::size_t at = 0;
    while (at < reply.size() && is_blank(reply[at])) ++at;
    reply.remove_prefix(at);

    if (!reply.empty() && reply.front() == '"') {
        // Commas and blanks inside the quotes belong to the text: "a, b" gives a, b, while "a" b
        // does not read.
        std::size_t closing = reply.find('"', 1);
        if (closing == std::string_view::npos) return std::string(reply.substr(1));
        for (char c : reply.substr(closing + 1)) {
            if (!is_blank(c)) return std::nullopt;
        }
        return std::string(reply.substr(1, closing - 1));
    }

    if (reply.find(',') != std::string_view::npos) return std::nullopt;
    std::size_t last = reply.find_last_not_of(' ');
    return std::string(last == std::string_view::npos ? std::string_view()
                                                      : reply.substr(0, last + 1));
}
