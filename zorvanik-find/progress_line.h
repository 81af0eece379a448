#pragma once

#include <chrono>
#include <cstdint>
#include <string>

// The progress line of a long scan, on standard error while that is a
// terminal: "Scanning  42%  310.5 MiB/s", rewritten in place at most five
// times a second and erased at the end (also on Ctrl+C). Short scans show
// nothing. Nothing at all when standard error is not a terminal.
class ProgressLine {
  public:
    ProgressLine();
    ~ProgressLine();
    ProgressLine(const ProgressLine&) = delete;
    ProgressLine& operator=(const ProgressLine&) = delete;

    void report(std::uint64_t done_bytes, std::uint64_t total_bytes);
    // Erases the line if it was shown.
    void finish();

  private:
    bool terminal_;
    bool shown_ = false;
    std::chrono::steady_clock::time_point started_;
    std::chrono::steady_clock::time_point last_shown_;
};

// The text of the line (without the carriage return that starts it).
std::string progress_text(std::uint64_t done_bytes, std::uint64_t total_bytes, double seconds);
