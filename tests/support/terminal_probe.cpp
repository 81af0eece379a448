// A small program for tests of the terminal backend: it makes the backend
// and takes it through the steps given as arguments, without the rest of
// the display.
//   start | start:stdin    starts it, keys from the terminal or from stdin
//   fill:X0,Y0,X1,Y1,I     points X0..X1-1, Y0..Y1-1 get palette index I
//   palette:E,R,G,B        sets palette entry E (6-bit channels)
//   text:ROW,COLUMN,TEXT   draws TEXT into the text layer's cells
//   present                presents the screen
//   mark:TEXT              writes TEXT to standard output as it is
//   keys:N                 polls until N keys came (5 seconds at most)
//   wait:MS                polls for MS milliseconds, keeping the keys
//   nap:MS                 sleeps MS milliseconds without polling
//   poll                   one poll that does not wait, keeping its key
//   stop                   stops the backend
//   sleep                  waits for a signal
//   exit                   ends as the tools do, with the backend running
// At the end (after stop) it prints "keys:" and the codes of the keys.
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "display/display_backend.h"
#include "display/screen_model.h"
#include "support/key_text.h"
#include "terminal/terminal_guard.h"

namespace {

std::unique_ptr<DisplayBackend> backend;
ScreenModel model;
std::string keys;

std::vector<int> numbers_of(const std::string& text) {
    std::vector<int> numbers;
    std::size_t at = 0;
    while (at <= text.size()) {
        std::size_t comma = text.find(',', at);
        if (comma == std::string::npos) comma = text.size();
        numbers.push_back(std::atoi(text.substr(at, comma - at).c_str()));
        at = comma + 1;
    }
    return numbers;
}

void take_key(Key key) {
    for (char c : key_text(key)) {
        if (!keys.empty()) keys += ' ';
        keys += std::to_string(static_cast<unsigned char>(c));
    }
}

void poll_for(std::chrono::milliseconds span, std::size_t wanted_keys) {
    const auto end = std::chrono::steady_clock::now() + span;
    std::size_t got = 0;
    while (std::chrono::steady_clock::now() < end && got < wanted_keys) {
        Key key = backend->poll_key(std::chrono::milliseconds(10));
        if (key.is_input_ended()) break;
        if (key.is_none()) {
            backend->present(model);
            continue;
        }
        take_key(key);
        ++got;
    }
}

}  // namespace

int main(int argc, char** argv) {
    install_signal_handlers();
    backend = make_terminal_backend();
    for (int i = 1; i < argc; ++i) {
        const std::string step = argv[i];
        const std::size_t colon = step.find(':');
        const std::string name = step.substr(0, colon);
        const std::string value = colon == std::string::npos ? "" : step.substr(colon + 1);
        if (name == "start") {
            StartResult started = backend->start(value == "stdin" ? KeyInput::from_standard_input
                                                                  : KeyInput::from_backend);
            if (!started.started()) {
                std::fprintf(stderr, "%s\n", started.failure_reason.c_str());
                return 3;
            }
        } else if (name == "fill") {
            std::vector<int> n = numbers_of(value);
            for (int y = n[1]; y < n[3]; ++y)
                for (int x = n[0]; x < n[2]; ++x)
                    model.set_point(x, y, static_cast<std::uint8_t>(n[4]));
        } else if (name == "palette") {
            std::vector<int> n = numbers_of(value);
            model.set_palette_entry(
                n[0], {static_cast<std::uint8_t>(n[1]), static_cast<std::uint8_t>(n[2]),
                       static_cast<std::uint8_t>(n[3])});
        } else if (name == "text") {
            std::size_t first = value.find(',');
            std::size_t second = value.find(',', first + 1);
            int row = std::atoi(value.substr(0, first).c_str());
            int column = std::atoi(value.substr(first + 1, second - first - 1).c_str());
            // Any glyph will do: the backend shows the character itself.
            const GlyphRows glyph{0x18, 0x3C, 0x66, 0x66, 0x7E, 0x66, 0x66, 0x00};
            for (char c : value.substr(second + 1)) {
                model.draw_cell(row, column++, glyph, static_cast<std::uint8_t>(c));
            }
        } else if (name == "present") {
            backend->present(model);
        } else if (name == "mark") {
            ssize_t ignored = write(STDOUT_FILENO, value.data(), value.size());
            (void)ignored;
        } else if (name == "keys") {
            poll_for(std::chrono::seconds(5), static_cast<std::size_t>(std::atoi(value.c_str())));
        } else if (name == "wait") {
            poll_for(std::chrono::milliseconds(std::atoi(value.c_str())),
                     static_cast<std::size_t>(-1));
        } else if (name == "nap") {
            usleep(static_cast<useconds_t>(std::atoi(value.c_str())) * 1000);
        } else if (name == "poll") {
            take_key(backend->poll_key(std::chrono::milliseconds(0)));
        } else if (name == "stop") {
            backend->stop();
        } else if (name == "sleep") {
            for (;;) pause();
        } else if (name == "exit") {
            undo_terminal_changes();
            std::exit(0);
        }
    }
    std::printf("keys:%s\n", keys.c_str());
    return 0;
}
