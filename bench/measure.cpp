// Runs a command with its standard input from a file and its output either
// into a file or into a pseudo-terminal that is read as fast as a terminal
// would, and prints "seconds peak_kib user_seconds system_seconds" for it:
// the wall-clock time, the peak memory and the CPU time in user space and
// in the kernel.
//   measure file|file=OUTPUT|terminal INPUT -- COMMAND ARGS...
// "file" writes the output to /dev/null, "file=OUTPUT" into the file OUTPUT
// (created or emptied). The pseudo-terminal is 80 by 25 and answers the
// cursor position query (ESC [ 6 n) as a terminal would, at row 1, so that
// a program that asks does not wait for a reply that never comes.
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

double seconds_of(const timeval& time) {
    return static_cast<double>(time.tv_sec) + static_cast<double>(time.tv_usec) / 1e6;
}

void print_result(std::chrono::steady_clock::time_point start, const rusage& usage) {
    std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    std::printf("%.6f %ld %.6f %.6f\n", elapsed.count(), usage.ru_maxrss,
                seconds_of(usage.ru_utime), seconds_of(usage.ru_stime));
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 5 || std::strcmp(argv[3], "--") != 0) {
        std::fprintf(stderr, "usage: measure file|file=OUTPUT|terminal INPUT -- COMMAND ARGS...\n");
        return 2;
    }
    const bool terminal = std::strcmp(argv[1], "terminal") == 0;
    const std::string output_path =
        std::strncmp(argv[1], "file=", 5) == 0 ? argv[1] + 5 : "/dev/null";
    const auto start = std::chrono::steady_clock::now();
    int master = -1;
    winsize size{};
    size.ws_col = 80;
    size.ws_row = 25;
    pid_t child = terminal ? forkpty(&master, nullptr, nullptr, &size) : fork();
    if (child == 0) {
        int input = open(argv[2], O_RDONLY);
        dup2(input, 0);
        if (!terminal) {
            int output = open(output_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            dup2(output, 1);
        }
        execvp(argv[4], argv + 4);
        _exit(127);
    }
    if (terminal) {
        char buffer[65536];
        std::string tail;
        for (;;) {
            pollfd waiting{master, POLLIN, 0};
            if (poll(&waiting, 1, 100) < 0) break;
            ssize_t count = read(master, buffer, sizeof buffer);
            if (count > 0) {
                // The query may be split between two reads; the last three
                // bytes of the previous read are kept to find it.
                std::string seen = tail + std::string(buffer, static_cast<std::size_t>(count));
                for (std::size_t at = 0; (at = seen.find("\x1b[6n", at)) != std::string::npos;
                     at += 4) {
                    const char reply[] = "\x1b[1;1R";
                    if (write(master, reply, sizeof reply - 1) < 0) break;
                }
                tail = seen.substr(seen.size() >= 3 ? seen.size() - 3 : 0);
            }
            if (count <= 0) {
                int status = 0;
                if (waitpid(child, &status, WNOHANG) == child) {
                    rusage usage{};
                    getrusage(RUSAGE_CHILDREN, &usage);
                    print_result(start, usage);
                    return 0;
                }
                if (count < 0) break;
            }
        }
    }
    int status = 0;
    rusage usage{};
    wait4(child, &status, 0, &usage);
    print_result(start, usage);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? 0 : 1;
}
