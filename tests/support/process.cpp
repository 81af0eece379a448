/*
 * Runs programs for the tests and gathers their output and exit status, either over three pipes or
 * inside a pseudo-terminal. Both ways fork, let exec_program set up and replace the child, and
 * poll in one thread for output, input and the deadline, which also covers the final wait in
 * wait_status. The rest gives program paths, a temporary directory that removes itself, and
 * helpers to read, write and show bytes.
 */
#include "support/process.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <stdexcept>

namespace {

using Clock = std::chrono::steady_clock;

// Called in the child after the fork. Failures leave by _exit with 127, as exit would run the test
// process's own exit handlers and flush its copied buffers. The directory changes first, so a
// relative program path is looked up from there; execv does not search PATH.
[[noreturn]] void exec_program(const ProgramCall& call) {
    if (!call.directory.empty() && chdir(call.directory.c_str()) != 0) _exit(127);
    for (const auto& [name, value] : call.environment) setenv(name.c_str(), value.c_str(), 1);
    for (int signal_number : call.ignored_signals) signal(signal_number, SIG_IGN);
    for (int descriptor : call.closed_descriptors) close(descriptor);
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(call.program.c_str()));
    for (const std::string& argument : call.arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    execv(call.program.c_str(), argv.data());
    _exit(127);
}

// Asks every 2 ms. The child is asked before the clock, so one that has already ended is not
// called timed out. Otherwise it is killed, and the blocking waitpid collects it; death by SIGKILL
// comes out as 128 + 9 = 137.
int wait_status(pid_t child, bool& timed_out, Clock::time_point deadline) {
    int status = 0;
    for (;;) {
        pid_t done = waitpid(child, &status, WNOHANG);
        if (done == child) break;
        if (Clock::now() > deadline) {
            timed_out = true;
            kill(child, SIGKILL);
            waitpid(child, &status, 0);
            break;
        }
        usleep(2000);
    }
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
    return -1;
}

}  // namespace

ProgramRun run_redirected(const ProgramCall& call) {
    int in_pipe[2], out_pipe[2], err_pipe[2];
    if (pipe(in_pipe) != 0 || pipe(out_pipe) != 0 || pipe(err_pipe) != 0)
        throw std::runtime_error("pipe");
    pid_t child = fork();
    if (child == 0) {
        dup2(in_pipe[0], 0);
        dup2(out_pipe[1], 1);
        dup2(err_pipe[1], 2);
        // A copy of in_pipe[1] left open here would keep the program from seeing the end of its
        // input.
        for (int fd : {in_pipe[0], in_pipe[1], out_pipe[0], out_pipe[1], err_pipe[0], err_pipe[1]})
            close(fd);
        setsid();  // no controlling terminal: the program sees none
        exec_program(call);
    }
    // With the parent's write ends closed, reads report the end once the program's are closed too.
    close(in_pipe[0]);
    close(out_pipe[1]);
    close(err_pipe[1]);
    // Writing to a program that has closed its input then fails instead of killing the tests. It
    // comes after the fork so that the program does not inherit it.
    signal(SIGPIPE, SIG_IGN);
    // A blocking write of long input could wait for a program that is itself waiting for its
    // output to be read.
    fcntl(in_pipe[1], F_SETFL, O_NONBLOCK);

    ProgramRun run;
    std::size_t fed = 0;
    if (call.input.empty()) {
        close(in_pipe[1]);
        in_pipe[1] = -1;
    }
    const auto deadline = Clock::now() + call.timeout;
    bool out_open = true, err_open = true;
    while (out_open || err_open) {
        pollfd fds[3] = {
            {out_pipe[0], POLLIN, 0}, {err_pipe[0], POLLIN, 0}, {in_pipe[1], POLLOUT, 0}};
        int count = in_pipe[1] >= 0 ? 3 : 2;
        // poll skips negative descriptors and leaves their revents 0.
        if (!out_open) fds[0].fd = -1;
        if (!err_open) fds[1].fd = -1;
        if (poll(fds, static_cast<nfds_t>(count), 100) < 0 && errno != EINTR) break;
        if (Clock::now() > deadline) break;
        char buffer[65536];
        // Any event leads to a read, a hang-up included: what is left in the pipe comes out before
        // read gives 0.
        if (fds[0].revents != 0) {
            ssize_t n = read(out_pipe[0], buffer, sizeof buffer);
            if (n > 0)
                run.output.append(buffer, static_cast<std::size_t>(n));
            else
                out_open = false;
        }
        if (fds[1].revents != 0) {
            ssize_t n = read(err_pipe[0], buffer, sizeof buffer);
            if (n > 0)
                run.errors.append(buffer, static_cast<std::size_t>(n));
            else
                err_open = false;
        }
        if (count == 3 && fds[2].revents != 0) {
            // May take just a part: of 100000 bytes, say 65536 now and, from `fed` on, 34464
            // later.
            ssize_t n = write(in_pipe[1], call.input.data() + fed, call.input.size() - fed);
            if (n > 0) fed += static_cast<std::size_t>(n);
            if (n < 0 || fed == call.input.size()) {
                close(in_pipe[1]);
                in_pipe[1] = -1;
            }
        }
    }
    if (in_pipe[1] >= 0) close(in_pipe[1]);
    close(out_pipe[0]);
    close(err_pipe[0]);
    run.exit_status = wait_status(child, run.timed_out, deadline);
    return run;
}

ProgramRun run_in_terminal(const TerminalCall& terminal) {
    int master = -1;
    winsize size{};
    size.ws_col = static_cast<unsigned short>(terminal.columns);
    size.ws_row = static_cast<unsigned short>(terminal.rows);
    pid_t child = forkpty(&master, nullptr, nullptr, &size);
    if (child < 0) throw std::runtime_error("forkpty");
    if (child == 0) exec_program(terminal.call);

    std::vector<std::string> pieces;
    if (!terminal.call.input.empty()) pieces.push_back(terminal.call.input);
    for (const std::string& piece : terminal.input_pieces) pieces.push_back(piece);

    ProgramRun run;
    const auto deadline = Clock::now() + terminal.call.timeout;
    auto next_piece_at = Clock::now() + terminal.pause;
    std::size_t next_piece = 0;
    std::size_t scanned = 0;
    std::string waiting_for_output = terminal.type_after_output;
    bool signal_due = terminal.signal_number != 0;
    std::optional<Clock::time_point> signal_at;
    for (;;) {
        pollfd fd{master, POLLIN, 0};
        int ready = poll(&fd, 1, 10);
        if (ready > 0) {
            char buffer[65536];
            ssize_t n = read(master, buffer, sizeof buffer);
            if (n <= 0) break;  // the program has gone: EIO on the master
            run.output.append(buffer, static_cast<std::size_t>(n));
            // Answer cursor position queries as a terminal would.
            for (std::size_t at; (at = run.output.find("\x1b[6n", scanned)) != std::string::npos;) {
                // Moves past the query so that it is answered once; searching the whole output
                // from there also finds one split between two reads.
                scanned = at + 4;
                if (terminal.answer_cursor_row > 0) {
                    std::string reply =
                        "\x1b[" + std::to_string(terminal.answer_cursor_row) + ";1R";
                    ssize_t ignored = write(master, reply.data(), reply.size());
                    (void)ignored;
                }
            }
        }
        if (!waiting_for_output.empty() &&
            run.output.find(waiting_for_output) != std::string::npos) {
            waiting_for_output.clear();
            next_piece_at = Clock::now() + terminal.pause;
        }
        if (waiting_for_output.empty() && next_piece < pieces.size() &&
            Clock::now() >= next_piece_at) {
            const std::string& piece = pieces[next_piece++];
            ssize_t ignored = write(master, piece.data(), piece.size());
            (void)ignored;
            next_piece_at = Clock::now() + terminal.pause;
        }
        // Seeing the text sets the time; the next step sends the signal after the pause, once.
        if (signal_due && waiting_for_output.empty() && !signal_at &&
            run.output.find(terminal.signal_after_output) != std::string::npos) {
            signal_at = Clock::now() + terminal.pause;
        }
        if (signal_due && signal_at && Clock::now() >= *signal_at) {
            kill(child, terminal.signal_number);
            signal_due = false;
        }
        if (Clock::now() > deadline) break;
        int status = 0;
        // Asked only when a poll found nothing to read. waitpid has collected the child here, so
        // this path returns by itself: wait_status would wait for a child that is gone.
        if (ready == 0 && waitpid(child, &status, WNOHANG) == child) {
            // Collect what is still in the pseudo-terminal, then report.
            pollfd rest{master, POLLIN, 0};
            char buffer[65536];
            while (poll(&rest, 1, 20) > 0) {
                ssize_t n = read(master, buffer, sizeof buffer);
                if (n <= 0) break;
                run.output.append(buffer, static_cast<std::size_t>(n));
            }
            close(master);
            if (WIFEXITED(status))
                run.exit_status = WEXITSTATUS(status);
            else if (WIFSIGNALED(status))
                run.exit_status = 128 + WTERMSIG(status);
            return run;
        }
    }
    close(master);
    run.exit_status = wait_status(child, run.timed_out, deadline);
    return run;
}

std::string zorvanik_path() { return ZORVANIK_PATH; }
std::string velbrum_path() { return VELBRUM_PATH; }
std::string quodex_path() { return QUODEX_PATH; }
std::string finder_path() { return FINDER_PATH; }
std::string failure_probe_path() { return FAILURE_PROBE_PATH; }
std::string prompt_probe_path() { return PROMPT_PROBE_PATH; }
std::string display_driver_path() { return DISPLAY_DRIVER_PATH; }

ScopedTempDir::ScopedTempDir() {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "zorvanik-test-XXXXXX").string();
    // mkdtemp writes the final name over the six X's, hence the writable string and path_ set
    // afterwards.
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp");
    path_ = pattern;
}

ScopedTempDir::~ScopedTempDir() {
    std::error_code ignored;
    // Tests may leave read-only files and directories behind.
    for (auto& entry : std::filesystem::recursive_directory_iterator(path_, ignored)) {
        // A directory is opened up before the iterator steps into it, and remove_all needs write
        // permission on a directory to empty it.
        std::filesystem::permissions(entry.path(), std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, ignored);
    }
    std::filesystem::remove_all(path_, ignored);
}

// A missing file reads as an empty string, like an empty file.
std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

void write_file(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string show_bytes(const std::string& bytes) {
    std::string shown;
    // Unsigned, so that byte E9 prints as <E9> and not as a sign-extended number. Carriage returns
    // are dropped, so CR LF and LF look the same.
    for (unsigned char c : bytes) {
        if (c == '\r') continue;
        if (c == '\n' || (c >= 32 && c < 127)) {
            shown += static_cast<char>(c);
        } else {
            char hex[8];
            std::snprintf(hex, sizeof hex, "<%02X>", c);
            shown += hex;
        }
    }
    return shown;
}
