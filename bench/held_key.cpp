// A held key in the inspector on the terminal display (half blocks): the
// inspector runs under a pseudo-terminal that is read as fast as output
// comes, the replies are typed, and once the first picture is out, COUNT
// header keys are typed at RATE a second on a fixed schedule. The time
// from the last key to the last byte of the picture that follows it is the
// lag a user sees after letting go of the key.
//   held_key ZORVANIK DATA COLUMNS ROWS [KEY COUNT RATE]
// Prints "lag_ms seconds_of_typing output_bytes", or a line on standard
// error and status 1 when the last picture does not show the header that
// the keys lead to.
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "support/terminal_screen.h"

namespace {

using Clock = std::chrono::steady_clock;

double ms_between(Clock::time_point from, Clock::time_point to) {
    return std::chrono::duration<double, std::milli>(to - from).count();
}

struct Terminal {
    int master = -1;
    std::string output;
    Clock::time_point last_output{};

    // Reads what comes until `until`, answering the questions that the
    // console and the terminal display ask: the cursor position, and the
    // device attributes (a terminal without sixels).
    void read_until(Clock::time_point until) {
        for (;;) {
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now()).count();
            pollfd waiting{master, POLLIN, 0};
            if (poll(&waiting, 1, static_cast<int>(std::max<long long>(left, 0))) <= 0) return;
            char buffer[65536];
            const ssize_t count = read(master, buffer, sizeof buffer);
            if (count <= 0) return;
            last_output = Clock::now();
            const std::size_t scanned = output.size() >= 3 ? output.size() - 3 : 0;
            output.append(buffer, static_cast<std::size_t>(count));
            answer(scanned, "\x1b[6n", "\x1b[25;1R");
            answer(scanned, "\x1b[c", "\x1b[?62;22c");
            if (Clock::now() >= until) return;
        }
    }

    void answer(std::size_t from, const std::string& question, const std::string& reply) {
        for (std::size_t at = from; (at = output.find(question, at)) != std::string::npos;
             at += question.size()) {
            if (write(master, reply.data(), reply.size()) < 0) return;
        }
    }

    // Reads until nothing has come for `quiet`.
    void read_until_quiet(std::chrono::milliseconds quiet) {
        for (;;) {
            const std::size_t before = output.size();
            read_until(Clock::now() + quiet);
            if (output.size() == before) return;
        }
    }

    void wait_for_text(const std::string& text) {
        const Clock::time_point give_up = Clock::now() + std::chrono::seconds(20);
        while (output.find(text) == std::string::npos && Clock::now() < give_up) {
            read_until(Clock::now() + std::chrono::milliseconds(50));
        }
    }

    void type(const std::string& keys) const {
        if (write(master, keys.data(), keys.size()) < 0) std::exit(2);
    }
};

}  // namespace

int main(int argc, char** argv) {
    if (argc != 5 && argc != 8) {
        std::fprintf(stderr, "usage: held_key ZORVANIK DATA COLUMNS ROWS [KEY COUNT RATE]\n");
        return 2;
    }
    const char key = argc == 8 ? argv[5][0] : 'S';
    const int count = argc == 8 ? std::atoi(argv[6]) : 500;
    const int rate = argc == 8 ? std::atoi(argv[7]) : 50;
    winsize size{};
    size.ws_col = static_cast<unsigned short>(std::atoi(argv[3]));
    size.ws_row = static_cast<unsigned short>(std::atoi(argv[4]));

    Terminal terminal;
    const pid_t child = forkpty(&terminal.master, nullptr, nullptr, &size);
    if (child < 0) return 2;
    if (child == 0) {
        setenv("ZORVANIK_DISPLAY", "terminal", 1);
        setenv("TERM", "xterm-256color", 1);
        for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "KITTY_WINDOW_ID", "TMUX", "STY",
                                 "ZORVANIK_SNAPSHOT"}) {
            unsetenv(name);
        }
        execl(argv[1], argv[1], argv[2], static_cast<char*>(nullptr));
        _exit(127);
    }
    fcntl(terminal.master, F_SETFL, fcntl(terminal.master, F_GETFL) | O_NONBLOCK);

    terminal.wait_for_text("Pallete location :");
    terminal.type("1\r");
    terminal.wait_for_text("Width :");
    terminal.type("320\r");
    terminal.read_until_quiet(std::chrono::milliseconds(1000));
    const std::size_t before_keys = terminal.output.size();

    const auto interval = std::chrono::microseconds(1'000'000 / rate);
    const Clock::time_point first_key = Clock::now();
    Clock::time_point last_key = first_key;
    for (int i = 0; i < count; ++i) {
        const Clock::time_point due = first_key + i * interval;
        terminal.read_until(due);
        last_key = Clock::now();
        terminal.type(std::string(1, key));
    }
    terminal.last_output = last_key;
    terminal.read_until_quiet(std::chrono::milliseconds(3000));
    const double lag_ms = ms_between(last_key, terminal.last_output);
    const std::size_t picture_bytes = terminal.output.size() - before_keys;

    // The terminal's screen after the keys must show the header that they
    // lead to, in the status line's number form.
    long long header = 0;
    if (key == 'S') header = 320LL * count;
    if (key == 'D') header = count;
    const std::string expected = "Header : " + std::to_string(header);
    TerminalScreen screen(size.ws_col, size.ws_row);
    screen.apply(terminal.output);
    bool shows_header = key != 'S' && key != 'D';
    for (int row = 1; row <= size.ws_row; ++row) {
        const std::string text = screen.row(row);
        const std::size_t at = text.find(expected);
        if (at != std::string::npos &&
            (at + expected.size() == text.size() || text[at + expected.size()] == ' ')) {
            shows_header = true;
        }
    }

    terminal.type("q");
    terminal.read_until_quiet(std::chrono::milliseconds(500));
    int status = 0;
    waitpid(child, &status, 0);
    std::printf("%.1f %.2f %zu\n", lag_ms, ms_between(first_key, last_key) / 1000, picture_bytes);
    if (!shows_header) {
        std::fprintf(stderr, "held_key: the last picture does not show \"%s\":\n%s",
                     expected.c_str(), screen.dump().c_str());
        return 1;
    }
    return 0;
}
