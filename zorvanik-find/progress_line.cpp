/*
 * Shows a scan's share done and mean speed on one line of standard error. report draws over the
 * line and finish blanks it; shown_ tells both whether there is a line, so the destructor's call
 * after an earlier finish does nothing.
 */
#include "zorvanik-find/progress_line.h"

#include <cstdio>

#include "zorvanik-find/terminal_error.h"

namespace {

constexpr auto first_after = std::chrono::milliseconds(300);
constexpr auto between = std::chrono::milliseconds(200);

}  // namespace

std::string progress_text(std::uint64_t done_bytes, std::uint64_t total_bytes, double seconds) {
    // An empty total counts as finished, which avoids dividing by zero. The percentage is cut, not
    // rounded: 999 of 1000 bytes shows 99%.
    const double share =
        total_bytes == 0 ? 1.0 : static_cast<double>(done_bytes) / static_cast<double>(total_bytes);
    const double mib = static_cast<double>(done_bytes) / (1024.0 * 1024.0);
    char text[80];
    std::snprintf(text, sizeof text, "Scanning %3d%%  %.1f MiB/s", static_cast<int>(share * 100.0),
                  seconds > 0 ? mib / seconds : 0.0);
    return text;
}

ProgressLine::ProgressLine()
    : terminal_(standard_error_is_terminal()), started_(std::chrono::steady_clock::now()) {}

ProgressLine::~ProgressLine() { finish(); }

void ProgressLine::report(std::uint64_t done_bytes, std::uint64_t total_bytes) {
    if (!terminal_) return;
    const auto now = std::chrono::steady_clock::now();
    if (now - started_ < first_after || (shown_ && now - last_shown_ < between)) return;
    const double seconds = std::chrono::duration<double>(now - started_).count();
    // Set up before the first write, so that an interrupt finds the line covered as soon as it
    // appears.
    if (!shown_) erase_line_on_signal(progress_line_columns);
    write_standard_error("\r" + progress_text(done_bytes, total_bytes, seconds));
    shown_ = true;
    last_shown_ = now;
}

void ProgressLine::finish() {
    if (!shown_) return;
    // Spaces overwrite the old text, and the second carriage return leaves the cursor at the start
    // of the line.
    write_standard_error("\r" + std::string(progress_line_columns, ' ') + "\r");
    erase_line_on_signal(0);
    shown_ = false;
}
