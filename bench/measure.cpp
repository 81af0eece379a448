// Runs a command with its standard input from a file and its output either
// into a file or into a pseudo-terminal that is read as fast as a terminal
// would, and prints "seconds peak_kib" for it.
//   measure file|terminal INPUT -- COMMAND ARGS...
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

int main(int argc, char** argv) {
    if (argc < 5 || std::strcmp(argv[3], "--") != 0) {
        std::fprintf(stderr, "usage: measure file|terminal INPUT -- COMMAND ARGS...\n");
        return 2;
    }
    const bool terminal = std::strcmp(argv[1], "terminal") == 0;
    const auto start = std::chrono::steady_clock::now();
    int master = -1;
    pid_t child = terminal ? forkpty(&master, nullptr, nullptr, nullptr) : fork();
    if (child == 0) {
        int input = open(argv[2], O_RDONLY);
        dup2(input, 0);
        if (!terminal) {
            int output = open("/dev/null", O_WRONLY);
            dup2(output, 1);
        }
        execvp(argv[4], argv + 4);
        _exit(127);
    }
    if (terminal) {
        char buffer[65536];
        for (;;) {
            pollfd waiting{master, POLLIN, 0};
            if (poll(&waiting, 1, 100) < 0) break;
            ssize_t count = read(master, buffer, sizeof buffer);
            if (count <= 0) {
                int status = 0;
                if (waitpid(child, &status, WNOHANG) == child) {
                    rusage usage{};
                    getrusage(RUSAGE_CHILDREN, &usage);
                    std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
                    std::printf("%.3f %ld\n", elapsed.count(), usage.ru_maxrss);
                    return 0;
                }
                if (count < 0) break;
            }
        }
    }
    int status = 0;
    rusage usage{};
    wait4(child, &status, 0, &usage);
    std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    std::printf("%.3f %ld\n", elapsed.count(), usage.ru_maxrss);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? 0 : 1;
}
