/*
 * Draws the reply through its own descriptor for the controlling terminal, using nothing but
 * characters, backspaces and a final line break. cursor_ counts the cells between the reply's
 * start and the terminal's cursor, and every move is worked out from it, so it has to change with
 * each character sent. show and finish collect their moves and text in one string and send it at
 * the end.
 */
#include "terminal/terminal_echo.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <string>

#include "common/cp437.h"
#include "terminal/write_all.h"

namespace {

class TerminalEcho final : public ReplyEcho {
  public:
    explicit TerminalEcho(int descriptor) : descriptor_(descriptor) {}
    ~TerminalEcho() override { close(descriptor_); }
    // The destructor closes the descriptor, so a copy would close it a second time.
    TerminalEcho(const TerminalEcho&) = delete;
    TerminalEcho& operator=(const TerminalEcho&) = delete;

    void begin() override { cursor_ = 0; }

    void show(const ReplyLine& line, std::size_t changed_from, std::size_t old_length) override {
        std::string out;
        // A shortened line leaves old characters behind its end, so drawing runs to the longer of
        // the two lengths. When "abcd" becomes "abc" with changed_from 3, one blank goes to index
        // 3, cursor_ becomes 4, and the move to position 3 adds one backspace.
        const std::size_t drawn_end = std::max(line.length(), old_length);
        if (changed_from < drawn_end) {
            move_to(line, changed_from, out);
            for (std::size_t i = changed_from; i < drawn_end; ++i) {
                out += i < line.length() ? cp437_glyph(static_cast<std::uint8_t>(line.text()[i]))
                                         : " ";
            }
            cursor_ = drawn_end;
        }
        move_to(line, line.position(), out);
        send(out);
    }

    void bell() override { send("\a"); }

    void finish(const ReplyLine& line) override {
        std::string out;
        move_to(line, line.length(), out);
        out += "\r\n";
        send(out);
        cursor_ = 0;
    }

    bool echoes_to_console() const override { return false; }

  private:
    // Moves back with backspaces, forward by writing the characters again.
    // Past the end of the line (after a deletion) only blanks stand.
    void move_to(const ReplyLine& line, std::size_t index, std::string& out) {
        // A backspace moves the cursor without erasing what it passes.
        for (; cursor_ > index; --cursor_) out += '\b';
        for (; cursor_ < index; ++cursor_) {
            out += cursor_ < line.length()
                       ? cp437_glyph(static_cast<std::uint8_t>(line.text()[cursor_]))
                       : " ";
        }
    }

    void send(std::string_view bytes) { write_all(descriptor_, bytes); }

    int descriptor_;
    std::size_t cursor_ = 0;
};

}  // namespace

std::unique_ptr<ReplyEcho> make_terminal_echo() {
    int descriptor = open("/dev/tty", O_WRONLY | O_NOCTTY | O_CLOEXEC);
    if (descriptor < 0) return make_silent_echo();
    return std::make_unique<TerminalEcho>(descriptor);
}
