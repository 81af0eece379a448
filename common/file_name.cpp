/*
 * Checks a file name against the naming rules and splits it into path parts, without touching the
 * file system. check_file_name runs the checks in a fixed order and returns at the first one that
 * fails, so the order decides which error a name with several faults gets. Device words come first
 * because their colon would otherwise fail the character rules, and the drive letter is judged
 * last.
 */
#include "common/file_name.h"

#include <algorithm>
#include <cstddef>

namespace {

struct DeviceWord {
    std::string_view word;
    ErrorNumber refusal;
};

// None of these devices offers byte access. A pipe is not available at all.
constexpr DeviceWord device_words[] = {
    {"KYBD", ErrorNumber::bad_file_mode},      {"SCRN", ErrorNumber::bad_file_mode},
    {"CONS", ErrorNumber::bad_file_mode},      {"COM1", ErrorNumber::bad_file_mode},
    {"COM2", ErrorNumber::bad_file_mode},      {"LPT1", ErrorNumber::bad_file_mode},
    {"LPT2", ErrorNumber::bad_file_mode},      {"LPT3", ErrorNumber::bad_file_mode},
    {"PIPE", ErrorNumber::device_unavailable},
};

constexpr std::string_view refused_characters = "\"+,:;<=>[]|";

char to_upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

bool is_separator(char c) { return c == '\\' || c == '/'; }

std::optional<ErrorNumber> device_refusal_of(std::string_view name) {
    // The colon must be the fifth character. "scrn:x" counts as a device, but "SCRN" without a
    // colon is an ordinary name.
    if (name.size() < 5 || name[4] != ':') return std::nullopt;
    for (const DeviceWord& device : device_words) {
        if (equal_ignoring_case(name.substr(0, 4), device.word)) return device.refusal;
    }
    return std::nullopt;
}

bool breaks_character_rules(std::string_view name) {
    for (std::size_t i = 0; i < name.size(); ++i) {
        const char c = name[i];
        if (c == ':' && i == 1) continue;  // ends the drive prefix
        // Without the cast, bytes from 128 up would be negative where char is signed and would be
        // refused as control codes.
        if (static_cast<unsigned char>(c) < 32 ||
            refused_characters.find(c) != std::string_view::npos) {
            return true;
        }
    }
    // Wildcards are refused only in the file's own name; in a directory
    // part they are an ordinary character of the name.
    const std::size_t last_separator = name.find_last_of("\\/");
    const std::string_view own_name =
        last_separator == std::string_view::npos ? name : name.substr(last_separator + 1);
    return own_name.find_first_of("*?") != std::string_view::npos;
}

// The part must not be empty, because front() has no meaning then; the caller skips empty parts
// first.
bool breaks_part_rules(std::string_view part) {
    if (part.front() == '.') return true;  // also every part of three or more dots
    return std::count(part.begin(), part.end(), '.') > 1;
}

}  // namespace

bool equal_ignoring_case(std::string_view a, std::string_view b) {
    // The form with both end iterators also compares lengths, so a text never equals its own
    // longer continuation.
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](char x, char y) { return to_upper(x) == to_upper(y); });
}

CheckedName check_file_name(std::string_view name) {
    CheckedName checked;
    if (name.empty()) {
        checked.refusal = ErrorNumber::bad_file_name_or_number;
        return checked;
    }
    if (std::optional<ErrorNumber> device = device_refusal_of(name)) {
        // Kept apart from `refusal`, because the caller reports it at a later point.
        checked.device_refusal = device;
        return checked;
    }
    if (breaks_character_rules(name)) {
        checked.refusal = ErrorNumber::bad_file_name;
        return checked;
    }

    std::optional<char> drive;
    std::string_view path = name;
    if (name.size() >= 2 && name[1] == ':') {
        drive = name[0];
        path.remove_prefix(2);
    }
    if (!path.empty() && is_separator(path.front())) checked.start = PathStart::root;
    if (!path.empty() && is_separator(path.back())) checked.trailing = TrailingSeparator::yes;

    std::size_t begin = 0;
    // The `<=` allows a last round at the very end, where substr still accepts the position and
    // gives an empty part. "A/" yields "A" and then an empty part, which is skipped.
    while (begin <= path.size()) {
        std::size_t end = begin;
        while (end < path.size() && !is_separator(path[end])) ++end;
        const std::string_view part = path.substr(begin, end - begin);
        begin = end + 1;
        // Empty parts (doubled or outer separators) mean what they mean to
        // the file system: nothing.
        if (part.empty() || part == ".") continue;
        if (part == "..") {
            // A path may not climb above its start: "A/../B" leaves just "B", while "../B" is
            // refused.
            if (checked.parts.empty()) {
                checked.refusal = ErrorNumber::bad_file_name;
                return checked;
            }
            checked.parts.pop_back();
            continue;
        }
        if (breaks_part_rules(part)) {
            checked.refusal = ErrorNumber::bad_file_name;
            return checked;
        }
        checked.parts.emplace_back(part);
    }

    // Reached only when the other rules have passed, so "D:A.B.C" reports the bad name and not the
    // drive. The parts stay filled in even when this refuses the name.
    if (drive && to_upper(*drive) != 'C') checked.refusal = ErrorNumber::device_unavailable;
    return checked;
}
