/*
 * Collects console output as plain bytes in a 64 KiB buffer and passes them to a descriptor. Text,
 * line ends and control bytes go through the buffer in the order they come, while calls about the
 * screen do nothing. The buffer is emptied when it cannot take more, when refresh finds it due, or
 * on flush_for_signal.
 */
#include "terminal/bytes_sink.h"

#include <chrono>
#include <cstring>
#include <string_view>

#include "common/console_sink.h"
#include "terminal/monotonic_clock.h"
#include "terminal/write_all.h"

namespace {

constexpr auto write_interval = std::chrono::milliseconds(100);

// Redirected standard output: every character as its byte, a line end as
// CR LF, a tab as 9. Written in large blocks, and at least every 100 ms
// while output keeps coming, so that a pipe shows progress.
class BytesSink final : public ConsoleSink {
  public:
    BytesSink(int descriptor, int columns, int rows)
        : descriptor_(descriptor), columns_(columns), rows_(rows) {}

    int columns() const override { return columns_; }
    int rows() const override { return rows_; }
    TextPosition start_position() const override { return {1, 1}; }

    void set_screen(int, int) override {}
    void put_glyph(std::uint8_t code, TextPosition) override { append(static_cast<char>(code)); }
    void put_glyphs(std::string_view codes, TextPosition) override {
        // What is buffered goes out first, which keeps the order and leaves the whole buffer for
        // the copy below.
        if (length_ + codes.size() > sizeof buffer_) write_out();
        // A run larger than the buffer can never be copied whole, so append feeds it through and
        // writes each time the buffer fills.
        if (codes.size() > sizeof buffer_) {
            for (char code : codes) append(code);
            return;
        }
        std::memcpy(buffer_ + length_, codes.data(), codes.size());
        length_ += codes.size();
    }
    void scroll_window() override {}
    void clear_window() override {}
    void clear_screen() override {}
    void line_end() override {
        append('\r');
        append('\n');
    }
    bool keeps_control_bytes() const override { return true; }
    void control_byte(std::uint8_t code) override { append(static_cast<char>(code)); }
    void bell() override { append('\a'); }
    void show_cursor_at(TextPosition) override {}
    void suspend(bool) override {}

    void refresh(When when) override {
        if (length_ == 0) return;
        // A `soon` refresh within 100 ms of the last write leaves the bytes for a later call; no
        // timer runs in between. Any other request writes at once.
        if (when == When::soon) {
            if (MonotonicClock::now() - last_write_ < write_interval) return;
        }
        write_out();
    }

    void flush_for_signal() override { write_out(); }
    bool take_resize() override { return false; }

  private:
    void append(char byte) {
        // Checked before storing, so a full buffer stays unwritten until another byte needs room.
        if (length_ == sizeof buffer_) write_out();
        buffer_[length_++] = byte;
    }

    void write_out() {
        write_all(descriptor_, std::string_view(buffer_, length_));
        length_ = 0;
        // Writes forced by a full buffer restart the interval too.
        last_write_ = MonotonicClock::now();
    }

    int descriptor_;
    int columns_;
    int rows_;
    char buffer_[65536];
    std::size_t length_ = 0;
    MonotonicClock::time_point last_write_{};
};

}  // namespace

std::unique_ptr<ConsoleSink> make_bytes_sink(int descriptor, int columns, int rows) {
    return std::make_unique<BytesSink>(descriptor, columns, rows);
}
