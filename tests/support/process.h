#pragma once

#include <chrono>
#include <map>
#include <string>
#include <vector>

// Runs a built program for end-to-end tests and collects what it did.

struct ProgramRun {
    std::string output;    // everything written to standard output (or the terminal)
    std::string errors;    // standard error (empty under a pseudo-terminal)
    int exit_status = -1;  // the exit code, or 128 + signal number
    bool timed_out = false;
};

struct ProgramCall {
    std::string program;                             // path of the executable
    std::vector<std::string> arguments;              // after the program name
    std::string input;                               // fed to standard input, then closed
    std::map<std::string, std::string> environment;  // added to (and overriding) ours
    std::string directory;                           // working directory; empty: ours
    std::chrono::milliseconds timeout{20000};
    std::vector<int> closed_descriptors;  // closed before the program starts
    std::vector<int> ignored_signals;     // ignored when it starts, as nohup leaves them
};

// Standard input, output and error redirected to pipes.
ProgramRun run_redirected(const ProgramCall& call);

// Under a pseudo-terminal of `columns` by `rows`: the input is typed into
// the terminal (in pieces of `input_pieces`, `pause` apart, when given),
// and the output is everything the program sent to the terminal. The
// pseudo-terminal answers a cursor position query (ESC [ 6 n) with
// `answer_cursor_row`, column 1, when that is above 0.
struct TerminalCall {
    ProgramCall call;
    int columns = 80;
    int rows = 25;
    int answer_cursor_row = 25;
    std::vector<std::string> input_pieces;  // typed in order after `call.input`
    std::chrono::milliseconds pause{60};
    // When not empty, typing starts only once the output holds this text
    // (a prompt), and `pause` after it.
    std::string type_after_output;
    // When not 0, this signal is sent to the program once the output holds
    // `signal_after_output` (after typing has begun), `pause` after it.
    int signal_number = 0;
    std::string signal_after_output;
};
ProgramRun run_in_terminal(const TerminalCall& terminal);

// Paths of the built programs, from the build.
std::string zorvanik_path();
std::string velbrum_path();
std::string quodex_path();
std::string finder_path();
std::string failure_probe_path();
std::string display_driver_path();
// The test program that asks the prompts given as its arguments.
std::string prompt_probe_path();

// A fresh directory under the system's temporary directory, removed with
// everything in it when the value goes.
class ScopedTempDir {
  public:
    ScopedTempDir();
    ~ScopedTempDir();
    ScopedTempDir(const ScopedTempDir&) = delete;
    ScopedTempDir& operator=(const ScopedTempDir&) = delete;

    const std::string& path() const { return path_; }
    std::string file(const std::string& name) const { return path_ + "/" + name; }

  private:
    std::string path_;
};

std::string read_file(const std::string& path);
void write_file(const std::string& path, const std::string& bytes);
// Turns CR LF, as the programs write line ends, into readable "\n" for messages.
std::string show_bytes(const std::string& bytes);
