#pragma once

#include <source_location>
#include <string>
#include <string_view>

#include "common/error_number.h"

// The three ends of every tool: the normal end, the failure report and the
// break end. Each runs the closing actions, then the screen actions, and
// exits; none returns.

// The tool's name as the failure report shows it, blank-padded to 8.
void set_module_name(std::string_view name);

using EndAction = void (*)();
// Services hand in what every end must do: the byte-file service the
// closing of all files, the display the return to the start-up screen.
void add_closing_action(EndAction action);
void add_screen_action(EndAction action);

// What the ends need of the platform, handed in once by the tool's start.
using KeyWait = void (*)();
struct EndPlatform {
    // Waits for one key after "Hit any key to return to system"; nullptr
    // when standard input or output is redirected: the report then does
    // not wait.
    KeyWait wait_for_key = nullptr;
    // Discards the keys typed before the break end's report.
    EndAction discard_typed_keys = nullptr;
    // Last before the exit: every change of the terminal undone.
    EndAction restore_terminal = nullptr;
};
void set_end_platform(const EndPlatform& platform);

// The display replaces the key wait while its window is the screen in use;
// nullptr gives it back to the platform's.
void set_key_wait(KeyWait wait);

[[noreturn]] void end_program();
[[noreturn]] void report_failure(ErrorNumber number, std::source_location site);
[[noreturn]] void break_end();

// A set-up failure before the tool's first step: a line end, the message,
// a line end; no module, no call site, no key wait, nothing closed.
[[noreturn]] void end_at_startup(std::string_view message);

// The call site as the report shows it: two groups of four upper-case
// hexadecimal digits, derived from the source file and line so that it is
// stable for one build.
std::string format_call_site(std::source_location site);
