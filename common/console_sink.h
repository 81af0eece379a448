#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

#include "common/text_grid.h"

// Where the console's text screen goes: a terminal, or the bytes of a
// redirected standard output (both in terminal/). Output only: the keys
// come through the key sources of the replies. The console keeps the text position and the
// control rules; a sink only shows what the console decided.
class ConsoleSink {
  public:
    virtual ~ConsoleSink() = default;

    // Size and cursor found at start (the cursor may be on the bottom row).
    virtual int columns() const = 0;
    virtual int rows() const = 0;
    virtual TextPosition start_position() const = 0;

    // The console's screen is now `columns` by `rows` (text window rows 1 to
    // rows - 1); nothing on it changes.
    virtual void set_screen(int columns, int rows) = 0;
    virtual void put_glyph(std::uint8_t code, TextPosition cell) = 0;
    // The glyphs of `codes` in the cells from `first` on along its row; the
    // console passes only runs that fit in the row.
    virtual void put_glyphs(std::string_view codes, TextPosition first) {
        for (char code : codes) {
            put_glyph(static_cast<std::uint8_t>(code), first);
            ++first.column;
        }
    }
    virtual void scroll_window() = 0;
    virtual void clear_window() = 0;
    virtual void clear_screen() = 0;
    virtual void line_end() = 0;
    // Redirected output keeps the control codes as bytes.
    virtual bool keeps_control_bytes() const = 0;
    virtual void control_byte(std::uint8_t code) = 0;
    virtual void bell() = 0;
    virtual void show_cursor_at(TextPosition position) = 0;

    // While another screen owns the terminal, nothing is sent.
    virtual void suspend(bool suspended) = 0;
    // Brings the output up to date: `soon` at a bounded rate, `now` at once.
    enum class When { soon, now };
    virtual void refresh(When when) = 0;
    // Writes what is buffered; async-signal-safe.
    virtual void flush_for_signal() = 0;

    // True once after the terminal's size changed; columns() and rows()
    // then give the new size.
    virtual bool take_resize() = 0;
};

// Replaces the console's text screen with one shown through `sink` (tests
// use an in-memory sink); `redirected` says whether it stands for
// redirected standard output.
void install_console_sink(std::unique_ptr<ConsoleSink> sink, bool redirected);
