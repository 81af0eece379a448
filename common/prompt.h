#pragma once

#include <memory>
#include <source_location>
#include <string>
#include <string_view>

#include "common/reply_editor.h"

// Prompts: the prompt text at the cursor with nothing added, a reply
// edited until Enter, read as the kind asked for. A reply that does not
// read leaves an empty row, "Redo from start" (after "Overflow" or "Type
// mismatch" when that was the reason) and the prompt again, as often as
// needed. The break key ends the program with the break end; redirected
// input that ends before a reply is complete fails with 62 "Input past end
// of file" at `site`.
enum class ReplyKind { single, text };

struct ReplyValue {
    float single = 0.0F;  // ReplyKind::single
    std::string text;     // ReplyKind::text
};

// The keys and the echo of the prompts, chosen once by the tool's start:
// keys from the terminal, or from standard input when it is redirected; the
// echo on the console, or on the terminal when standard output is
// redirected (the prompt and the completed reply go to the output). The key
// source keeps what was read ahead of a reply (the rest of a burst of
// typing, the half of a CR LF) for the next one.
void set_reply_input(std::unique_ptr<KeySource> keys, std::unique_ptr<ReplyEcho> echo);

// With the keys and the echo set at start; without them the input has ended.
ReplyValue prompt_and_read(std::string_view prompt, ReplyKind kind,
                           std::source_location site = std::source_location::current());
// The same with the keys and the echo given (tests).
ReplyValue prompt_and_read(std::string_view prompt, ReplyKind kind, KeySource& keys,
                           ReplyEcho& echo,
                           std::source_location site = std::source_location::current());

// The two forms the tools use.
float prompt_for_single(std::string_view prompt,
                        std::source_location site = std::source_location::current());
std::string prompt_for_text(std::string_view prompt,
                            std::source_location site = std::source_location::current());
