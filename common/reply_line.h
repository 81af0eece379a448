#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// The characters typed at a prompt, at most 255, with the edit position
// (0 to the length) and the typing mode. Every prompt starts with an empty
// line in overwrite mode.
enum class TypingMode { overwrite, insert };

// What an edit did: whether it was refused (the caller sounds the bell),
// and the first index whose character may have changed, so that only the
// rest of the line needs drawing again.
struct EditOutcome {
    bool refused = false;
    std::size_t changed_from = SIZE_MAX;  // SIZE_MAX: no character changed
};

class ReplyLine {
  public:
    static constexpr std::size_t longest = 255;

    const std::string& text() const { return text_; }
    std::size_t length() const { return text_.size(); }
    std::size_t position() const { return position_; }
    TypingMode mode() const { return mode_; }

    // A character typed: in overwrite mode it replaces the one at the edit
    // position or extends the line at its end, in insert mode it goes in
    // at the edit position. Refused when the line would pass 255.
    EditOutcome type_character(std::uint8_t code);
    // Blanks up to the next multiple of 8 from the start of the line.
    EditOutcome type_tab();
    // The character before the edit position; at position 0 the one at it.
    EditOutcome delete_before();
    EditOutcome delete_at();
    EditOutcome erase_line();
    EditOutcome erase_to_end();

    void move_left();
    // At the end of the line a blank is appended (refused at 255).
    EditOutcome move_right();
    void move_home();
    void move_end();
    // To the start of the previous word / of the next word or the end. A
    // word is a run of the letters A-Z, a-z and the digits 0-9.
    void move_word_left();
    void move_word_right();

    void switch_mode();
    void end_insert_mode() { mode_ = TypingMode::overwrite; }

  private:
    std::string text_;
    std::size_t position_ = 0;
    TypingMode mode_ = TypingMode::overwrite;
};
