#pragma once

#include <fcntl.h>
#include <sys/types.h>
#include <unistd.h>

#include <regex>
#include <stdexcept>
#include <string>

#include "common/number_form.h"
#include "support/process.h"

// What the converters print with redirected output, piece by piece, and
// what the tests give them.

inline std::string velbrum_banner() {
    return "\r\n(velbrum\x1b) - image converter.\r\nVersion 0.2 - By the Zorvanik suite\r\n\r\n";
}

inline std::string quodex_banner() {
    return "\r\n(quodex\x1b) - image converter.\r\nVersion 0.001 Alpha - By the Zorvanik "
           "suite\r\n\r\n";
}

// The "Opening " line, the size line and the empty line after them.
inline std::string opening_lines(const std::string& name, long long size) {
    return "Opening " + name +
           "\r\nSize : " + format_number(static_cast<long double>(size), NumberKind::integer32) +
           "\r\n\r\n";
}

// A prompt with its reply, as redirected output shows them.
inline std::string answered(const std::string& prompt, const std::string& reply) {
    return prompt + reply + "\r\n";
}

inline std::string progress_line(long double percent) {
    return format_number(percent, NumberKind::double_precision) + "% done...   \r\n";
}

// The failure report with its call site masked, for comparing whole
// outputs: use with masked_call_site().
inline std::string failure_report(const std::string& message, const std::string& module) {
    return "\r\n" + message + " in module " + module + " at address ????:????\r\n";
}

inline std::string masked_call_site(const std::string& output) {
    static const std::regex call_site(" at address [0-9A-F]{4}:[0-9A-F]{4}\r\n");
    return std::regex_replace(output, call_site, " at address ????:????\r\n");
}

// A file of `size` bytes holding `head` at its start and `tail` at its end
// with a hole between them, so that a large file costs no disk space.
inline void make_sparse_file(const std::string& path, off_t size, const std::string& head,
                             const std::string& tail) {
    const int descriptor = open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC, 0644);
    if (descriptor < 0 || ftruncate(descriptor, size) != 0) throw std::runtime_error("sparse file");
    const off_t tail_at = size - static_cast<off_t>(tail.size());
    if (pwrite(descriptor, head.data(), head.size(), 0) != static_cast<ssize_t>(head.size()) ||
        pwrite(descriptor, tail.data(), tail.size(), tail_at) !=
            static_cast<ssize_t>(tail.size())) {
        throw std::runtime_error("sparse file");
    }
    close(descriptor);
}

// The bytes of a file from offset `from` on.
inline std::string file_bytes_from(const std::string& path, off_t from, std::size_t count) {
    std::string bytes(count, '\0');
    const int descriptor = open(path.c_str(), O_RDONLY);
    const ssize_t got = descriptor < 0 ? -1 : pread(descriptor, bytes.data(), count, from);
    if (descriptor >= 0) close(descriptor);
    bytes.resize(got < 0 ? 0 : static_cast<std::size_t>(got));
    return bytes;
}

// Three output bytes of a colour word, worked out bit by bit.
inline std::string rgb_of_word(unsigned high, unsigned low) {
    const unsigned word = high * 256 + low;
    return {static_cast<char>((word & 31) * 8), static_cast<char>((word >> 5 & 31) * 8),
            static_cast<char>((word >> 10 & 31) * 8)};
}
