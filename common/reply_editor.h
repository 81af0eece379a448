#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>

#include "common/key_decoder.h"
#include "common/reply_line.h"

// The editing of one reply at a prompt: keys from a key source change the
// reply line, an echo shows it, until Enter, the break key or the end of
// the input.

// Where the keys of a reply come from: the terminal, redirected standard
// input, or a script in tests.
class KeySource {
  public:
    virtual ~KeySource() = default;
    // Around each reply: a terminal is in raw mode only while one is edited.
    virtual void begin_reply() {}
    virtual void end_reply() {}
    // The next key; nullopt when the input has ended.
    virtual std::optional<Key> next_key() = 0;
};

// Shows the reply line while it is edited.
class ReplyEcho {
  public:
    virtual ~ReplyEcho() = default;
    // A new reply starts at the cursor.
    virtual void begin() = 0;
    // The line changed from index `changed_from` on (SIZE_MAX: only the
    // edit position moved); it was `old_length` long before.
    virtual void show(const ReplyLine& line, std::size_t changed_from, std::size_t old_length) = 0;
    virtual void bell() = 0;
    // The reply is over: the cursor goes right after it.
    virtual void finish(const ReplyLine& line) = 0;
    // Whether the console already shows the reply; otherwise the prompt
    // writes it there once it is complete.
    virtual bool echoes_to_console() const = 0;
};

// Echo on the console's screen at the cursor, continuing on the next row.
std::unique_ptr<ReplyEcho> make_console_echo();
// No echo (neither standard input nor standard output is a terminal).
std::unique_ptr<ReplyEcho> make_silent_echo();

// What a key does to the reply, by the PC code it gives: a character, or
// the scan code of a key without one.
enum class EditAction {
    type,  // the key's character goes into the line
    enter,
    delete_before,    // Backspace, Ctrl+H
    delete_at,        // Del
    left,             // Left, Ctrl+]
    right,            // Right, Ctrl+\ .
    home,             // Home, Ctrl+K
    end,              // End, Ctrl+N
    word_left,        // Ctrl+Left, Ctrl+B
    word_right,       // Ctrl+Right, Ctrl+F
    erase_line,       // Esc, Ctrl+U
    erase_to_end,     // Ctrl+End, Ctrl+E
    tab,              // Tab, Ctrl+I
    switch_mode,      // Ins, Ctrl+R
    end_insert_mode,  // Ctrl+J: nothing else
    break_program,    // Ctrl+C
    ignore,           // F1 to F12: no effect and no bell
    bell,             // every other key
};
EditAction action_of_key(const Key& key);

enum class ReplyEnd { enter, break_key, end_of_input };
struct EditedReply {
    ReplyEnd end = ReplyEnd::enter;
    std::string text;
};

// Edits one reply, starting from an empty line in overwrite mode. After
// the break key the key source is left as it is, for the break end.
EditedReply edit_reply(KeySource& keys, ReplyEcho& echo);
