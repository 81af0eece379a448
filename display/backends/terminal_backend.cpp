// The graphics screen inside a terminal, for machines where no window can
// open (over SSH, on a console). It takes the terminal's alternate screen
// with the cursor hidden, draws the picture as a kitty graphics image where
// the terminal is known to draw one, as sixels where the terminal says it
// can, and in half-block cells of 24-bit colour elsewhere, and reads
// keys in raw mode; every end, signal and stop gives the terminal back as
// it was.
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <utility>

#include "common/key.h"
#include "common/key_decoder.h"
#include "display/backends/terminal_kitty.h"
#include "display/backends/terminal_picture.h"
#include "display/backends/terminal_reply.h"
#include "display/backends/terminal_sixel.h"
#include "display/display_backend.h"
#include "terminal/monotonic_clock.h"
#include "terminal/raw_mode.h"
#include "terminal/standard_input.h"
#include "terminal/standard_streams.h"
#include "terminal/terminal_guard.h"
#include "terminal/terminal_key_reader.h"
#include "terminal/write_all.h"

namespace {

// Bytes sent in one present at most (one cell more); the rest follows on
// the next present or while the key poll waits, so a slow line never holds
// up the keys for long.
constexpr std::size_t present_budget = 48 * 1024;
constexpr int reply_timeout_ms = 500;

// Alternate screen, cursor hidden, no wrap at the right edge (a cell in the
// last column must not move the cursor on).
constexpr std::string_view take_screen = "\x1b[?1049h\x1b[?25l\x1b[?7l";
// CAN first ends any sequence that an interrupted write left open.
constexpr std::string_view give_back_screen = "\x18\x1b[0m\x1b[?7h\x1b[?1049l\x1b[?25h";

// Whether we hold the terminal now: every end undoes the terminal changes,
// and a backend stopped after that must not give the screen back twice (a
// second ESC [ ? 1049 l moves the cursor on the main screen).
volatile std::sig_atomic_t screen_taken = 0;
// The screen was given back during a stop and taken again blank.
volatile std::sig_atomic_t screen_lost = 0;
// A kitty image may be on the screen.
volatile std::sig_atomic_t kitty_image_shown = 0;

// Ends a command that an interrupted write left open (CAN may not end the
// string of an image command, ST does), then deletes the image.
void delete_kitty_image() {
    if (kitty_image_shown == 0) return;
    write_all(STDOUT_FILENO, "\x18\x1b\\");
    write_all(STDOUT_FILENO, kitty_image_deletion);
    kitty_image_shown = 0;
}

void give_back_terminal() {
    if (screen_taken == 0) return;
    delete_kitty_image();
    write_all(STDOUT_FILENO, give_back_screen);
    screen_taken = 0;
}

void take_terminal_again() {
    write_all(STDOUT_FILENO, take_screen);
    screen_taken = 1;
    screen_lost = 1;
}

// What the terminal can draw beyond half blocks, found out once.
struct TerminalAbilities {
    bool asked = false;
    bool sixel = false;
    bool kitty = false;
    // The text area in pixels when the terminal told it in answer (not
    // through the size of the terminal device).
    int area_width_px = 0;
    int area_height_px = 0;
    int area_columns = 0;
    int area_rows = 0;
};
TerminalAbilities abilities;

class TerminalBackend final : public DisplayBackend {
  public:
    ~TerminalBackend() override { stop(); }

    StartResult start(KeyInput keys) override {
        if (started_) return {};
        if (standard_streams().output != StreamKind::terminal)
            return {"standard output is not a terminal"};
        if (const char* term = std::getenv("TERM");
            term != nullptr && std::strcmp(term, "dumb") == 0) {
            return {"the terminal (TERM=dumb) cannot show colours"};
        }
        std::optional<winsize> size = terminal_size();
        if (!size) return {"the terminal does not tell its size"};

        keys_from_terminal_ = keys == KeyInput::from_backend;
        input_ = -1;
        own_input_ = false;
        if (keys_from_terminal_ && standard_streams().input == StreamKind::terminal) {
            input_ = STDIN_FILENO;
        } else {
            // Answers to our questions come from the terminal, also when
            // the keys come from redirected standard input.
            input_ = open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
            own_input_ = input_ >= 0;
            if (input_ < 0 && keys_from_terminal_)
                return {"there is no terminal to read keys from"};
        }

        // Signals stay on: Ctrl+C ends the program, Ctrl+Z stops it.
        keys_mode_.take(input_, TerminalMode::picture_keys);
        change_ = add_terminal_change({give_back_terminal, take_terminal_again});
        write_all(STDOUT_FILENO, take_screen);
        screen_taken = 1;
        screen_lost = 0;
        started_ = true;

        keys_.set_descriptor(input_);
        keys_.clear();
        waiting_key_.reset();
        abilities.kitty = kitty_graphics_known(std::getenv);
        if (input_ >= 0 && !abilities.asked) ask_abilities(*size);
        resize_seen_ = terminal_resize_count();
        lay_out(*size);
        return {};
    }

    void present(const ScreenModel& model) override {
        if (!started_) return;
        model_ = &model;
        draw();
    }

    Key poll_key(std::chrono::milliseconds wait) override {
        if (!started_) return Key{};
        const long long deadline = monotonic_ms() + wait.count();
        for (;;) {
            if (!keys_from_terminal_) {
                // The keys come from standard input; while one waits there,
                // the rest of the picture waits too.
                if (drawing_due() && !standard_input_key_waiting()) draw();
                return Key{};
            }
            if (std::optional<Key> key = take_waiting_key()) return *key;
            // Bytes that have arrived are read before anything is drawn: a
            // key waiting replaces the picture at once.
            if (read_arrived() == TerminalKeyReader::Arrival::bytes) continue;
            if (drawing_due()) draw();
            // A key that is waiting is read even when there is no time to wait.
            const int timeout = keys_.wait_limit_ms(std::max(deadline - monotonic_ms(), 0LL));
            // While cells wait to be sent, wake up as well when the terminal
            // can take more of them.
            pollfd events[2] = {{input_, POLLIN, 0}, {STDOUT_FILENO, POLLOUT, 0}};
            const nfds_t count = model_ != nullptr && drawing_pending() ? 2 : 1;
            if (poll(events, count, timeout) < 0) {
                if (errno == EINTR) continue;  // a resize, or back from a stop
                return input_ended_key();
            }
            if ((events[0].revents & POLLIN) != 0) {
                const TerminalKeyReader::Arrival arrival = keys_.read_arrived();
                if (arrival == TerminalKeyReader::Arrival::bytes) continue;
                if (arrival == TerminalKeyReader::Arrival::end) return input_ended_key();
            } else if ((events[0].revents & (POLLHUP | POLLERR | POLLNVAL)) != 0) {
                return input_ended_key();  // the terminal hung up
            }
            if (monotonic_ms() >= deadline) return Key{};
        }
    }

    void take_signal_keys_as_keys() override {
        if (started_) keys_mode_.set(TerminalMode::picture_keys_signal_keys_as_keys);
    }

    bool key_waiting() override {
        if (!started_ || !keys_from_terminal_) return false;
        if (waiting_key_) return true;
        for (;;) {
            if (std::optional<Key> key = take_waiting_key()) {
                waiting_key_ = key;
                return true;
            }
            // Bytes of a key that has not come whole count as waiting too.
            if (read_arrived() != TerminalKeyReader::Arrival::bytes)
                return keys_.waiting_for_more();
        }
    }

    Key peek_key() override {
        // Bytes of a key that has not come whole wait too, but are no key yet.
        if (!key_waiting() || !waiting_key_) return {};
        return *waiting_key_;
    }

    void stop() override {
        if (!started_) return;
        if (screen_taken != 0) {
            give_back_terminal();
            remove_terminal_change(change_);
        }
        keys_mode_.give_back();
        if (own_input_) close(input_);
        input_ = -1;
        own_input_ = false;
        model_ = nullptr;
        keys_.clear();
        waiting_key_.reset();
        started_ = false;
    }

  private:
    static std::optional<winsize> terminal_size() {
        winsize size{};
        if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) != 0 || size.ws_col == 0 || size.ws_row == 0) {
            return std::nullopt;
        }
        return size;
    }

    // The key that key_waiting() took, else the next decoded key.
    std::optional<Key> take_waiting_key() {
        if (waiting_key_) return std::exchange(waiting_key_, std::nullopt);
        while (std::optional<Key> decoded = keys_.take_key()) {
            if (key_gives_code(*decoded)) return *decoded;
        }
        return std::nullopt;
    }

    // Reads what the terminal has sent so far into the decoder, without
    // waiting. The end (a hang-up) is left for the poll to see.
    TerminalKeyReader::Arrival read_arrived() {
        pollfd waiting{input_, POLLIN, 0};
        int ready = 0;
        do {
            ready = poll(&waiting, 1, 0);
        } while (ready < 0 && errno == EINTR);
        if (ready <= 0) return TerminalKeyReader::Arrival::nothing;
        if ((waiting.revents & POLLIN) == 0) return TerminalKeyReader::Arrival::end;
        return keys_.read_arrived();
    }

    // The rest of a picture, or all of it again after a resize or a stop.
    bool drawing_due() const {
        return model_ != nullptr &&
               (screen_lost != 0 || terminal_resize_count() != resize_seen_ || drawing_pending());
    }

    void draw() {
        if (screen_lost != 0 || terminal_resize_count() != resize_seen_) {
            // A new size, or the screen was given back during a stop and
            // taken again blank: draw everything afresh.
            screen_lost = 0;
            resize_seen_ = terminal_resize_count();
            if (std::optional<winsize> size = terminal_size()) {
                lay_out(*size);
            } else {
                lay_out(size_);
            }
        }
        output_.clear();
        if (form_ == &kitty_) kitty_image_shown = 1;
        form_->present(*model_, output_, present_budget);
        write_all(STDOUT_FILENO, output_);
    }

    bool drawing_pending() const { return form_->pending(); }

    // A kitty image where the terminal is known to draw one, else sixels
    // where the terminal draws them, each where the screen fits once at
    // least; else half blocks, which fit every size.
    void lay_out(const winsize& size) {
        size_ = size;
        int cell_width_px = 0;
        int cell_height_px = 0;
        if (size.ws_xpixel > 0 && size.ws_ypixel > 0) {
            cell_width_px = size.ws_xpixel / size.ws_col;
            cell_height_px = size.ws_ypixel / size.ws_row;
        } else if (abilities.area_columns > 0 && abilities.area_rows > 0) {
            cell_width_px = abilities.area_width_px / abilities.area_columns;
            cell_height_px = abilities.area_height_px / abilities.area_rows;
        }
        const TerminalGeometry terminal{size.ws_col, size.ws_row, cell_width_px, cell_height_px};
        DrawingForm* const forms[] = {abilities.kitty ? &kitty_ : nullptr,
                                      abilities.sixel ? &sixel_ : nullptr, &picture_};
        form_ = &picture_;
        for (DrawingForm* form : forms) {
            if (form != nullptr && form->set_terminal_size(terminal)) {
                form_ = form;
                break;
            }
        }
        // An image left from a larger size would show through blank cells.
        if (form_ != &kitty_) delete_kitty_image();
    }

    // Asks what the terminal can draw. A terminal that claims sixels in its
    // device attributes is asked for its colour registers and, when the
    // terminal device does not tell, the pixel size of its text area; a
    // terminal known to draw kitty images is asked for that size at once.
    // A terminal that does not answer in time offers half blocks.
    void ask_abilities(const winsize& size) {
        abilities.asked = true;
        const bool pixels_known = size.ws_xpixel > 0 && size.ws_ypixel > 0;
        TerminalReplies first = ask(abilities.kitty && !pixels_known ? "\x1b[14t" : "");
        take_area(first, size);
        if (!first.has_attribute(4)) return;
        TerminalReplies second = ask(pixels_known ? "\x1b[?1;1;0S" : "\x1b[?1;1;0S\x1b[14t");
        if (!second.attributes_came()) return;
        // Straight from the palette needs a register for every entry.
        abilities.sixel = second.colour_registers().value_or(palette_entries) >= palette_entries;
        take_area(second, size);
    }

    static void take_area(const TerminalReplies& replies, const winsize& size) {
        if (size.ws_xpixel > 0 && size.ws_ypixel > 0) return;
        if (!replies.area_width_px() || !replies.area_height_px()) return;
        abilities.area_width_px = *replies.area_width_px();
        abilities.area_height_px = *replies.area_height_px();
        abilities.area_columns = size.ws_col;
        abilities.area_rows = size.ws_row;
    }

    // Sends the questions, then the device attributes query, and reads the
    // answers until those come. What was typed meanwhile becomes keys.
    TerminalReplies ask(std::string_view questions) {
        write_all(STDOUT_FILENO, std::string(questions) + "\x1b[c");
        TerminalReplies replies;
        const long long deadline = monotonic_ms() + reply_timeout_ms;
        while (!replies.attributes_came()) {
            long long left = deadline - monotonic_ms();
            if (left <= 0) break;
            pollfd waiting{input_, POLLIN, 0};
            int ready = poll(&waiting, 1, static_cast<int>(left));
            if (ready < 0 && errno == EINTR) continue;
            if (ready <= 0 || (waiting.revents & POLLIN) == 0) break;
            char bytes[256];
            ssize_t got = read(input_, bytes, sizeof bytes);
            if (got <= 0) break;
            replies.feed(std::string_view(bytes, static_cast<std::size_t>(got)));
        }
        replies.give_up();
        std::string typed = replies.take_typed();
        if (keys_from_terminal_ && !typed.empty()) {
            keys_.feed(typed);
        }
        return replies;
    }

    bool started_ = false;
    bool keys_from_terminal_ = true;
    int input_ = -1;
    bool own_input_ = false;
    RawMode keys_mode_;
    TerminalChangeId change_ = -1;
    const ScreenModel* model_ = nullptr;
    TerminalPicture picture_;
    TerminalSixel sixel_;
    TerminalKitty kitty_;
    // The form that draws at the terminal's present size.
    DrawingForm* form_ = &picture_;
    winsize size_{};
    std::string output_;
    unsigned resize_seen_ = 0;
    TerminalKeyReader keys_;
    std::optional<Key> waiting_key_;
};

}  // namespace

std::unique_ptr<DisplayBackend> make_terminal_backend() {
    return std::make_unique<TerminalBackend>();
}
