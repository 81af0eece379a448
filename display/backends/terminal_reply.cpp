/*
 * Sorts the bytes read from the terminal into answers whose numbers are stored, graphics answers,
 * which are dropped, and typed keys, which collect in typed_ in order. feed and give_up both run
 * parse, which walks held_ and passes each ESC to take_sequence. A sequence that is cut off stays
 * in held_ for the next feed; give_up ends that waiting, so it belongs after the last feed.
 */
#include "display/backends/terminal_reply.h"

#include <algorithm>

namespace {

constexpr char escape = '\x1b';

// "62;4;22" as 62, 4, 22; an empty number is 0.
std::vector<int> numbers_of(std::string_view text) {
    std::vector<int> numbers{0};
    for (char c : text) {
        if (c == ';') {
            numbers.push_back(0);
        } else if (c >= '0' && c <= '9') {
            // Once the value has reached 100000 further digits are dropped, so a long number
            // cannot overflow: 1234567 gives 123456.
            if (numbers.back() < 100000) numbers.back() = numbers.back() * 10 + (c - '0');
        } else {
            return {};
        }
    }
    return numbers;
}

}  // namespace

void TerminalReplies::feed(std::string_view bytes) {
    held_.append(bytes);
    parse(false);
}

void TerminalReplies::give_up() {
    parse(true);
    typed_ += held_;
    held_.clear();
}

bool TerminalReplies::has_attribute(int attribute) const {
    // The first number names the terminal's class, not a feature.
    return std::find(attributes_.begin() + std::min<std::size_t>(1, attributes_.size()),
                     attributes_.end(), attribute) != attributes_.end();
}

std::string TerminalReplies::take_typed() {
    std::string taken;
    taken.swap(typed_);
    return taken;
}

void TerminalReplies::parse(bool complete) {
    std::size_t at = 0;
    while (at < held_.size()) {
        if (held_[at] != escape) {
            typed_ += held_[at++];
            continue;
        }
        const std::size_t length = take_sequence(at, complete);
        // The cut sequence stays at the front of held_ and is read again from its ESC when more
        // bytes come.
        if (length == 0) break;
        at += length;
    }
    held_.erase(0, at);
}

std::size_t TerminalReplies::take_sequence(std::size_t at, bool complete) {
    const std::string_view rest = std::string_view(held_).substr(at);
    // A lone ESC may be the Escape key or the start of a reply; the next byte decides, or give_up,
    // which makes it a key.
    if (rest.size() < 2) {
        if (!complete) return 0;
        typed_ += rest;
        return rest.size();
    }
    if (rest[1] == '[') {
        std::size_t end = 2;
        while (end < rest.size() && rest[end] >= 0x20 && rest[end] <= 0x3F) ++end;
        if (end == rest.size()) {
            if (!complete) return 0;
            typed_ += rest;
            return rest.size();
        }
        const char final = rest[end];
        if (final < 0x40 || final > 0x7E) {
            // Not a whole sequence: keys, and the byte at `end` starts
            // something new.
            typed_ += rest.substr(0, end);
            return end;
        }
        const std::string_view parameters = rest.substr(2, end - 2);
        const bool private_form = !parameters.empty() && parameters[0] == '?';
        const std::vector<int> numbers =
            numbers_of(private_form ? parameters.substr(1) : parameters);
        if (private_form && final == 'c') {
            attributes_ = numbers;
            attributes_came_ = true;
        } else if (private_form && final == 'S' && numbers.size() == 3 && numbers[0] == 1) {
            // The second number is a status. Any other than 0 leaves the registers unset, yet the
            // reply is still kept out of the typed bytes.
            if (numbers[1] == 0) colour_registers_ = numbers[2];
        } else if (!private_form && final == 't' && numbers.size() == 3 && numbers[0] == 4) {
            area_height_px_ = numbers[1];
            area_width_px_ = numbers[2];
        } else {
            typed_ += rest.substr(0, end + 1);
        }
        return end + 1;
    }
    if (rest[1] == '_') {
        // An application program command, as the kitty graphics protocol
        // answers: never a key, so it is dropped whatever it says.
        const std::size_t end = rest.find("\x1b\\", 2);
        if (end == std::string_view::npos) return complete ? rest.size() : 0;
        return end + 2;
    }
    // Takes the ESC alone. The byte after it goes back through parse, so a second ESC can still
    // begin a reply.
    typed_ += escape;
    return 1;
}
