/*
 * Asks until a reply reads as the kind wanted. Each round writes the prompt, has edit_reply
 * collect the keys, and hands the text to the number or text reader; a refused reply is explained
 * and the loop starts over. The overloads without a key source use the shared reply_input, which
 * set_reply_input must have filled, and otherwise fail as input that has ended.
 */
#include "common/prompt.h"

#include <memory>

#include "common/console.h"
#include "common/error_number.h"
#include "common/failure.h"
#include "common/number_reader.h"
#include "common/program_end.h"
#include "common/text_reader.h"

namespace {

struct ReplyInput {
    std::unique_ptr<KeySource> keys;
    std::unique_ptr<ReplyEcho> echo;
};

// Set by the tool's start and never freed, as the console's and the
// display's state: every end of the program may come while it is in use.
ReplyInput* reply_input = nullptr;

void write_message_line(std::string_view message) {
    write_console_text(message);
    end_console_line();
}

}  // namespace

void set_reply_input(std::unique_ptr<KeySource> keys, std::unique_ptr<ReplyEcho> echo) {
    // A later call keeps the holder and replaces both members, destroying the earlier key source
    // and echo.
    if (reply_input == nullptr) reply_input = new ReplyInput;
    reply_input->keys = std::move(keys);
    reply_input->echo = std::move(echo);
}

ReplyValue prompt_and_read(std::string_view prompt, ReplyKind kind, std::source_location site) {
    if (reply_input == nullptr || reply_input->keys == nullptr || reply_input->echo == nullptr)
        raise_error(ErrorNumber::input_past_end_of_file, site);
    return prompt_and_read(prompt, kind, *reply_input->keys, *reply_input->echo, site);
}

ReplyValue prompt_and_read(std::string_view prompt, ReplyKind kind, KeySource& keys,
                           ReplyEcho& echo, std::source_location site) {
    for (;;) {
        write_console_text(prompt);
        EditedReply reply = edit_reply(keys, echo);
        if (reply.end == ReplyEnd::end_of_input)
            raise_error(ErrorNumber::input_past_end_of_file, site);
        // When the echo is elsewhere, the console has not seen the reply yet. Writing it before
        // the break test puts a half-typed reply in front of "*Break*" too.
        if (!echo.echoes_to_console()) write_console_text(reply.text);
        if (reply.end == ReplyEnd::break_key) break_end();
        end_console_line();

        ReplyValue value;
        // Stays empty when the reply simply does not read, for numbers and text alike; then only
        // "Redo from start" appears.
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
    // The reply kind decides which member is filled; the other keeps its default.
    return prompt_and_read(prompt, ReplyKind::single, site).single;
}

std::string prompt_for_text(std::string_view prompt, std::source_location site) {
    return prompt_and_read(prompt, ReplyKind::text, site).text;
}
