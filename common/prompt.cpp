#include "common/prompt.h"

#include <unistd.h>

#include <memory>

#include "common/console.h"
#include "common/error_number.h"
#include "common/failure.h"
#include "terminal/input_bytes.h"
#include "common/number_reader.h"
#include "common/program_end.h"
#include "terminal/terminal_echo.h"
#include "terminal/terminal_keys.h"
#include "common/text_reader.h"

namespace {

struct StandardInput {
    std::unique_ptr<KeySource> keys;
    std::unique_ptr<ReplyEcho> echo;
};

// Chosen once: the key source keeps what was read ahead of a reply (the
// rest of a burst of typing, the half of a CR LF) for the next one.
StandardInput& standard_input() {
    static StandardInput input = [] {
        const bool keys_from_terminal = isatty(STDIN_FILENO) != 0;
        StandardInput chosen;
        chosen.keys = keys_from_terminal ? make_terminal_key_source(STDIN_FILENO)
                                         : make_input_bytes_key_source(STDIN_FILENO);
        if (!console_output_redirected()) {
            chosen.echo = make_console_echo();
        } else if (keys_from_terminal) {
            chosen.echo = make_terminal_echo();
        } else {
            chosen.echo = make_silent_echo();
        }
        return chosen;
    }();
    return input;
}

void write_message_line(std::string_view message) {
    write_console_text(message);
    end_console_line();
}

}  // namespace

ReplyValue prompt_and_read(std::string_view prompt, ReplyKind kind, std::source_location site) {
    StandardInput& input = standard_input();
    return prompt_and_read(prompt, kind, *input.keys, *input.echo, site);
}

ReplyValue prompt_and_read(std::string_view prompt, ReplyKind kind, KeySource& keys,
                           ReplyEcho& echo, std::source_location site) {
    for (;;) {
        write_console_text(prompt);
        EditedReply reply = edit_reply(keys, echo);
        if (reply.end == ReplyEnd::end_of_input)
            raise_error(ErrorNumber::input_past_end_of_file, site);
        if (!echo.echoes_to_console()) write_console_text(reply.text);
        if (reply.end == ReplyEnd::break_key) break_end();
        end_console_line();

        ReplyValue value;
        std::string_view message;
        if (kind == ReplyKind::single) {
            NumberReply number = read_number_reply(reply.text);
            if (number.reading == NumberReading::value) {
                value.single = number.value;
                return value;
            }
            if (number.reading == NumberReading::overflow) {
                message = error_message(static_cast<int>(ErrorNumber::overflow));
            } else if (number.reading == NumberReading::type_mismatch) {
                message = error_message(static_cast<int>(ErrorNumber::type_mismatch));
            }
        } else if (std::optional<std::string> text = read_text_reply(reply.text)) {
            value.text = std::move(*text);
            return value;
        }

        end_console_line();
        if (!message.empty()) write_message_line(message);
        write_message_line("Redo from start");
    }
}

float prompt_for_single(std::string_view prompt, std::source_location site) {
    return prompt_and_read(prompt, ReplyKind::single, site).single;
}

std::string prompt_for_text(std::string_view prompt, std::source_location site) {
    return prompt_and_read(prompt, ReplyKind::text, site).text;
}
