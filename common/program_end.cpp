/*
 * Ends the program through shared steps: claim the end, report, run the registered closing and
 * screen actions, then flush, restore the terminal and exit. The actions, the platform hooks and
 * the module name are file-level state that has to be set before an end needs it. The flag
 * `ending` lets one end do the full work; an end begun inside it goes straight to finish with its
 * own status, so a failure during a normal end decides the exit status.
 */
#include "common/program_end.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <thread>
#include <vector>

#include "common/console.h"
#include "common/exit_status.h"

namespace {

std::string module_name = "        ";
std::vector<EndAction> closing_actions;
std::vector<EndAction> screen_actions;
EndPlatform platform;
KeyWait key_wait = nullptr;
bool ending = false;

void run(std::vector<EndAction>& actions) {
    // An action may fail and end the program again; each runs at most once.
    std::vector<EndAction> pending;
    // The list is emptied before the first call. If an action ends the program again, the actions
    // still pending here are skipped.
    pending.swap(actions);
    for (EndAction action : pending) action();
}

void restore_terminal() {
    if (platform.restore_terminal != nullptr) platform.restore_terminal();
}

[[noreturn]] void finish(int status) {
    flush_console();
    restore_terminal();
    std::fflush(nullptr);
    std::exit(status);
}

// Only where both standard input and output are the terminal.
void wait_for_any_key() {
    // The platform's hook decides whether to wait at all; a replacement set by set_key_wait is not
    // called without it.
    if (platform.wait_for_key == nullptr) return;
    end_console_line();
    write_console_text("Hit any key to return to system");
    flush_console();
    std::this_thread::sleep_for(std::chrono::milliseconds(250));
    if (key_wait != nullptr) {
        key_wait();
    } else {
        platform.wait_for_key();
    }
    end_console_line();
}

// A second failure while an end is already running (a close that fails
// while the files are being closed) must not start another report.
bool begin_end() {
    if (ending) return false;
    ending = true;
    return true;
}

}  // namespace

void set_module_name(std::string_view name) {
    // A name longer than 8 characters is kept whole.
    module_name = std::string(name);
    if (module_name.size() < 8) module_name.resize(8, ' ');
}

void add_closing_action(EndAction action) { closing_actions.push_back(action); }
void add_screen_action(EndAction action) { screen_actions.push_back(action); }
void set_end_platform(const EndPlatform& given) { platform = given; }
void set_key_wait(KeyWait wait) { key_wait = wait; }

std::string format_call_site(std::source_location site) {
    std::string_view file = site.file_name();
    if (std::size_t slash = file.find_last_of('/'); slash != std::string_view::npos) {
        file.remove_prefix(slash + 1);
    }
    // Folds the bare file name into 16 bits, so the build directory does not change the result.
    unsigned segment = 0x811Cu;
    for (char c : file) segment = ((segment ^ static_cast<unsigned char>(c)) * 0x0193u) & 0xFFFFu;
    char text[10];
    std::snprintf(text, sizeof text, "%04X:%04X", segment & 0xFFFFu, site.line() & 0xFFFFu);
    return text;
}

void end_program() {
    if (!begin_end()) finish(static_cast<int>(ExitStatus::success));
    run(closing_actions);
    run(screen_actions);
    finish(static_cast<int>(ExitStatus::success));
}

void report_failure(ErrorNumber number, std::source_location site) {
    if (!begin_end()) finish(static_cast<int>(number));
    end_console_line();
    write_console_text(error_message(static_cast<int>(number)));
    write_console_text(" in ");
    write_console_text("module ");
    write_console_text(module_name);
    write_console_text(" at address ");
    write_console_text(format_call_site(site));
    end_console_line();
    // Files are closed before the wait, and the screen is given up only after it, so the report
    // stays readable until the key.
    run(closing_actions);
    wait_for_any_key();
    run(screen_actions);
    finish(static_cast<int>(number));
}

void break_end() {
    if (!begin_end()) finish(static_cast<int>(ExitStatus::break_end));
    // Otherwise a key typed earlier could answer the wait below at once.
    if (platform.discard_typed_keys != nullptr) platform.discard_typed_keys();
    write_console_text("*Break*");
    run(closing_actions);
    wait_for_any_key();
    run(screen_actions);
    finish(static_cast<int>(ExitStatus::break_end));
}

void end_at_startup(std::string_view message) {
    std::string text = "\r\n";
    text += message;
    text += "\r\n";
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fflush(stdout);
    restore_terminal();
    // _Exit runs no exit handlers and need not flush streams, hence the explicit flush above.
    std::_Exit(static_cast<int>(ExitStatus::startup_failure));
}
