/*
 * Each edit changes the text, the edit position or the mode, and reports the first index that
 * needs drawing again. The position stays between 0 and the length, and the text never passes 255
 * characters, because type_character() and move_right(), the two places that lengthen it, check
 * before they do. An edit that only moves the position reports no changed character.
 */
#include "common/reply_line.h"

namespace {

bool is_word_character(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

EditOutcome changed(std::size_t from) { return {false, from}; }
constexpr EditOutcome refused{true, SIZE_MAX};
constexpr EditOutcome unchanged{};

}  // namespace

EditOutcome ReplyLine::type_character(std::uint8_t code) {
    const char c = static_cast<char>(code);
    if (mode_ == TypingMode::overwrite && position_ < text_.size()) {
        text_[position_] = c;
    } else {
        if (text_.size() >= longest) return refused;
        text_.insert(position_, 1, c);
    }
    // The old position, where the character now stands, goes into the outcome; the edit position
    // then moves past it.
    return changed(position_++);
}

EditOutcome ReplyLine::type_tab() {
    const std::size_t from = position_;
    // From position 3 this is 5 blanks, from position 8 a full 8. In overwrite mode they replace
    // the characters they pass over.
    std::size_t blanks = 8 - position_ % 8;
    for (std::size_t i = 0; i < blanks; ++i) {
        if (type_character(' ').refused) {
            // Blanks that went in before the refusal stay: at the end of a line of 250, five of
            // the six fit, and the outcome is refused with a change from 250.
            return {true, position_ > from ? from : SIZE_MAX};
        }
    }
    return changed(from);
}

EditOutcome ReplyLine::delete_before() {
    if (position_ == 0) return delete_at();
    text_.erase(--position_, 1);
    return changed(position_);
}

EditOutcome ReplyLine::delete_at() {
    if (position_ >= text_.size()) return unchanged;
    text_.erase(position_, 1);
    return changed(position_);
}

EditOutcome ReplyLine::erase_line() {
    position_ = 0;
    if (text_.empty()) return unchanged;
    text_.clear();
    return changed(0);
}

EditOutcome ReplyLine::erase_to_end() {
    if (position_ >= text_.size()) return unchanged;
    text_.erase(position_);
    return changed(position_);
}

void ReplyLine::move_left() {
    if (position_ > 0) --position_;
}

EditOutcome ReplyLine::move_right() {
    if (position_ < text_.size()) {
        ++position_;
        return unchanged;
    }
    if (text_.size() >= longest) return refused;
    text_.push_back(' ');
    return changed(position_++);
}

void ReplyLine::move_home() { position_ = 0; }
void ReplyLine::move_end() { position_ = text_.size(); }

void ReplyLine::move_word_left() {
    while (position_ > 0 && !is_word_character(text_[position_ - 1])) --position_;
    while (position_ > 0 && is_word_character(text_[position_ - 1])) --position_;
}

void ReplyLine::move_word_right() {
    while (position_ < text_.size() && is_word_character(text_[position_])) ++position_;
    while (position_ < text_.size() && !is_word_character(text_[position_])) ++position_;
}

void ReplyLine::switch_mode() {
    mode_ = mode_ == TypingMode::overwrite ? TypingMode::insert : TypingMode::overwrite;
}
