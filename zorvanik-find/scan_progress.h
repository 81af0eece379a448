#pragma once

#include <cstdint>
#include <functional>

// How far a scan has got, for the progress line: called now and then with
// the bytes done so far out of the file's size. Scans work through the
// file in a few passes; each pass reports its share of one whole.
using ScanProgress = std::function<void(std::uint64_t done_bytes, std::uint64_t total_bytes)>;

// Splits one progress of `total` into consecutive passes of given weights.
class PassProgress {
  public:
    PassProgress(const ScanProgress& report, std::uint64_t total_bytes)
        : report_(report), total_bytes_(total_bytes) {}

    // The next pass covers `share` (0 to 1) of the whole, after what the
    // earlier passes covered.
    void begin_pass(double share) {
        first_ += share_;
        share_ = share;
    }
    // `done` of `of` done within the current pass.
    void report(std::uint64_t done, std::uint64_t of) const {
        if (!report_ || of == 0) return;
        const double whole = first_ + share_ * static_cast<double>(done) / static_cast<double>(of);
        report_(static_cast<std::uint64_t>(whole * static_cast<double>(total_bytes_)),
                total_bytes_);
    }

  private:
    const ScanProgress& report_;
    std::uint64_t total_bytes_;
    double first_ = 0;
    double share_ = 0;
};
