#pragma once

#include <optional>
#include <string>
#include <string_view>

// Reads the reply to a text prompt. Leading blanks (space, tab, line feed)
// are skipped. A text in double quotes runs to the closing quote (or the
// end of the reply), and only blanks may follow it. Otherwise the text runs
// to the end of the reply without its trailing spaces (tabs stay); a comma
// means a second value that nobody asked for. Letters keep their case.
// nullopt when the reply does not read.
std::optional<std::string> read_text_reply(std::string_view reply);
