/*
 * Edits one reply key by key and keeps its picture on the screen in step. edit_reply turns a key
 * into an EditAction, applies it to a ReplyLine and passes the resulting change to a ReplyEcho,
 * until Enter, the break key or the end of input. ConsoleEcho redraws only from the first changed
 * character and keeps track of where the reply starts, even when its own writing scrolls the
 * window; SilentEcho draws nothing. An echo needs begin before show or finish, because the start
 * position is taken there.
 */
#include "common/reply_editor.h"

#include <algorithm>

#include "common/console.h"

namespace {

// The control codes typed with Ctrl: the editing keys they stand for, and
// the few that are typed as characters.
constexpr EditAction control_code_actions[32] = {
    EditAction::bell,             // 0
    EditAction::type,             // 1 Ctrl+A
    EditAction::word_left,        // 2 Ctrl+B
    EditAction::break_program,    // 3 Ctrl+C
    EditAction::type,             // 4 Ctrl+D
    EditAction::erase_to_end,     // 5 Ctrl+E
    EditAction::word_right,       // 6 Ctrl+F
    EditAction::bell,             // 7 Ctrl+G
    EditAction::delete_before,    // 8 Ctrl+H
    EditAction::tab,              // 9 Ctrl+I
    EditAction::end_insert_mode,  // 10 Ctrl+J
    EditAction::home,             // 11 Ctrl+K
    EditAction::bell,             // 12 Ctrl+L
    EditAction::enter,            // 13 Ctrl+M
    EditAction::end,              // 14 Ctrl+N
    EditAction::type,             // 15 Ctrl+O
    EditAction::type,             // 16 Ctrl+P
    EditAction::type,             // 17 Ctrl+Q
    EditAction::switch_mode,      // 18 Ctrl+R
    EditAction::type,             // 19 Ctrl+S
    EditAction::bell,             // 20 Ctrl+T: no function-key labels here
    EditAction::erase_line,       // 21 Ctrl+U
    EditAction::type,             // 22 Ctrl+V
    EditAction::type,             // 23 Ctrl+W
    EditAction::type,             // 24 Ctrl+X
    EditAction::type,             // 25 Ctrl+Y
    EditAction::type,             // 26 Ctrl+Z
    EditAction::erase_line,       // 27 Esc
    EditAction::right,            // 28 Ctrl+backslash
    EditAction::left,             // 29 Ctrl+]
    EditAction::bell,             // 30
    EditAction::bell,             // 31
};

EditAction action_of_code(std::uint8_t code) {
    // The table covers exactly the codes 0 to 31; from 32 to 255 a code is typed as a character.
    return code < 32 ? control_code_actions[code] : EditAction::type;
}

EditAction action_of_scan_code(int scan_code) {
    switch (scan_code) {
        case 75:
            return EditAction::left;
        case 77:
            return EditAction::right;
        case 71:
            return EditAction::home;
        case 79:
            return EditAction::end;
        case 83:
            return EditAction::delete_at;
        case 82:
            return EditAction::switch_mode;
        case 115:
            return EditAction::word_left;
        case 116:
            return EditAction::word_right;
        case 117:
            return EditAction::erase_to_end;
        case 133:
        case 134:
            return EditAction::ignore;
        default:
            // Codes 59 to 68, like 133 and 134 above, are dropped silently; an unlisted code rings
            // the bell.
            return scan_code >= 59 && scan_code <= 68 ? EditAction::ignore : EditAction::bell;
    }
}

// The reply on the console's screen. Character i of the reply stands i
// cells after the start, rows continuing one after another; when writing
// scrolls the window the start moves up with it.
class ConsoleEcho final : public ReplyEcho {
  public:
    void begin() override {
        // The cursor stands right after the prompt here, so the reply may start in the middle of a
        // row.
        start_ = console_position();
        columns_ = console_columns();
    }

    void show(const ReplyLine& line, std::size_t changed_from, std::size_t old_length) override {
        // Covers the longer of the old and the new text, so that leftovers are blanked. Deleting
        // the b of "abcd" gives length 3 and old length 4: from index 1 it writes c, d and a
        // blank.
        const std::size_t drawn_end = std::max(line.length(), old_length);
        if (changed_from < drawn_end) {
            // Characters that have scrolled off the top cannot be redrawn; drawing starts at the
            // first one whose position is still in the window.
            std::size_t from = changed_from;
            while (from < drawn_end && position_before(from).row < 1) ++from;
            if (from < drawn_end) {
                set_console_position(position_before(from));
                for (std::size_t i = from; i < drawn_end; ++i) {
                    write_console_char(i < line.length() ? static_cast<std::uint8_t>(line.text()[i])
                                                         : ' ');
                    // Checked after each character, since a single write may scroll and the
                    // positions computed next depend on start_.
                    follow_scrolling(i + 1);
                }
            }
        }
        // Needed even when nothing was drawn: a plain cursor move reaches the screen only here.
        place_cursor(line.position());
    }

    void bell() override { ring_console_bell(); }

    // Moves behind the last character, so that whatever is written next does not overwrite the
    // reply's tail.
    void finish(const ReplyLine& line) override { place_cursor(line.length()); }

    bool echoes_to_console() const override { return true; }

  private:
    // Where the console stands just before writing character `index`: right
    // after the previous character (past the edge of its row when that was
    // the last column), or the start.
    TextPosition position_before(std::size_t index) const {
        if (index == 0) return start_;
        // The zero-based cell of the previous character, counted from the window's top left. With
        // 80 columns and a start at row 5, column 78, index 3 gives cell 399, thus row 5, column
        // 81, just past the edge; index 4 gives cell 400, thus row 6, column 2.
        const long cell = static_cast<long>(start_.row - 1) * columns_ + (start_.column - 1) +
                          static_cast<long>(index) - 1;
        // Division would round a negative cell toward zero and could report the top row; -1 makes
        // the returned row 0, which callers take as above the window.
        const long row = cell >= 0 ? cell / columns_ : -1;
        return {static_cast<int>(row + 1), static_cast<int>(cell - row * columns_) + 2};
    }

    // After writing up to `index`, a console standing on a higher row than
    // expected has scrolled the window under the reply.
    void follow_scrolling(std::size_t index) {
        // In a window of 25 rows and 80 columns with the start at row 25, column 1, the 81st
        // character is expected on row 26 but the console stands on 25, so the start moves to row
        // 24. The start row may fall below 1 for a long reply.
        const int expected = position_before(index).row;
        const int actual = console_position().row;
        if (actual < expected) start_.row -= expected - actual;
    }

    void place_cursor(std::size_t index) {
        TextPosition at = position_before(index);
        // A position above the window leaves the cursor where it is.
        if (at.row >= 1) set_console_position(at);
    }

    TextPosition start_{1, 1};
    int columns_ = 80;
};

// Used where the console must not show the typing; its false from echoes_to_console makes
// prompt_and_read write the completed reply itself.
class SilentEcho final : public ReplyEcho {
  public:
    void begin() override {}
    void show(const ReplyLine&, std::size_t, std::size_t) override {}
    void bell() override {}
    void finish(const ReplyLine&) override {}
    bool echoes_to_console() const override { return false; }
};

}  // namespace

std::unique_ptr<ReplyEcho> make_console_echo() { return std::make_unique<ConsoleEcho>(); }
std::unique_ptr<ReplyEcho> make_silent_echo() { return std::make_unique<SilentEcho>(); }

EditAction action_of_key(const Key& key) {
    // The scan code is consulted only for a key that yields no character.
    if (std::optional<std::uint8_t> code = key_character(key)) return action_of_code(*code);
    return action_of_scan_code(key_scan_code(key));
}

EditedReply edit_reply(KeySource& keys, ReplyEcho& echo) {
    ReplyLine line;
    keys.begin_reply();
    echo.begin();
    for (;;) {
        std::optional<Key> key = keys.next_key();
        if (!key) {
            // The text so far is handed back with the end, without echo.finish; prompt_and_read
            // discards it and raises the error.
            keys.end_reply();
            return {ReplyEnd::end_of_input, line.text()};
        }
        // Taken before the action changes the line, because show needs it to blank what a deletion
        // leaves behind.
        const std::size_t old_length = line.length();
        EditOutcome outcome;
        switch (action_of_key(*key)) {
            case EditAction::type:
                // The fallback 0 is not reached: only a key with a character maps to the type
                // action.
                outcome = line.type_character(key_character(*key).value_or(0));
                break;
            case EditAction::enter:
            case EditAction::break_program: {
                line.end_insert_mode();
                echo.finish(line);
                const bool enter = action_of_key(*key) == EditAction::enter;
                // The break key leaves the reply open at the key source; prompt_and_read ends the
                // program on it.
                if (enter) keys.end_reply();
                return {enter ? ReplyEnd::enter : ReplyEnd::break_key, line.text()};
            }
            case EditAction::delete_before:
                // Typing, Tab and both single deletions leave insert mode as it is; cursor moves
                // and the larger erasures end it first.
                outcome = line.delete_before();
                break;
            case EditAction::delete_at:
                outcome = line.delete_at();
                break;
            case EditAction::left:
                line.end_insert_mode();
                line.move_left();
                break;
            case EditAction::right:
                line.end_insert_mode();
                // The only cursor move whose outcome is kept, so a change or refusal it reports
                // reaches the echo.
                outcome = line.move_right();
                break;
            case EditAction::home:
                line.end_insert_mode();
                line.move_home();
                break;
            case EditAction::end:
                line.end_insert_mode();
                line.move_end();
                break;
            case EditAction::word_left:
                line.end_insert_mode();
                line.move_word_left();
                break;
            case EditAction::word_right:
                line.end_insert_mode();
                line.move_word_right();
                break;
            case EditAction::erase_line:
                line.end_insert_mode();
                outcome = line.erase_line();
                break;
            case EditAction::erase_to_end:
                line.end_insert_mode();
                outcome = line.erase_to_end();
                break;
            case EditAction::tab:
                outcome = line.type_tab();
                break;
            case EditAction::switch_mode:
                line.switch_mode();
                break;
            case EditAction::end_insert_mode:
                line.end_insert_mode();
                break;
            case EditAction::ignore:
                break;
            case EditAction::bell:
                outcome.refused = true;
                break;
        }
        if (outcome.refused) echo.bell();
        // Runs after ignored and refused keys as well, which at least puts the cursor back at the
        // line's position.
        echo.show(line, outcome.changed_from, old_length);
    }
}
