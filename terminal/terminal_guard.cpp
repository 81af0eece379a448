/*
 * Keeps a fixed table of undo and redo functions that both the normal end and the signal handlers
 * walk. A handler calls the flush function first, then undoes the table, then raises its signal
 * again with the default action, so that the program really ends or stops. After a stop the same
 * handler carries on, and redoes the table. The table has static storage, so walking it allocates
 * nothing.
 */
#include "terminal/terminal_guard.h"

#include <array>
#include <csignal>

namespace {

constexpr int most_changes = 16;

struct Slot {
    TerminalChange change;
    bool used;
};

std::array<Slot, most_changes> slots{};
void (*signal_flush)() = nullptr;
volatile std::sig_atomic_t resize_count = 0;

// Leaves the slots in use, because a stop needs them again for the redo; undo_terminal_changes is
// the one that also forgets them.
void undo_all_slots() {
    for (int i = most_changes - 1; i >= 0; --i) {
        if (slots[i].used && slots[i].change.undo != nullptr) slots[i].change.undo();
    }
}

void redo_all_slots() {
    for (int i = 0; i < most_changes; ++i) {
        if (slots[i].used && slots[i].change.redo != nullptr) slots[i].change.redo();
    }
}

void unblock(int signal_number) {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, signal_number);
    sigprocmask(SIG_UNBLOCK, &set, nullptr);
}

void on_ending_signal(int signal_number) {
    if (signal_flush != nullptr) signal_flush();
    undo_all_slots();
    std::signal(signal_number, SIG_DFL);
    // A signal is blocked while its own handler runs, so without this the raise would stay pending
    // until the handler returned, and the stop handler would redo the changes before the program
    // had stopped.
    unblock(signal_number);
    std::raise(signal_number);
}

void on_stop_signal(int signal_number) {
    if (signal_flush != nullptr) signal_flush();
    undo_all_slots();
    std::signal(signal_number, SIG_DFL);
    unblock(signal_number);
    std::raise(signal_number);
    // Execution resumes here after SIGCONT.
    struct sigaction action {};
    // The default action was set for the stop, so without a new installation the next SIGTSTP
    // would stop the program with its changes still on the terminal.
    action.sa_handler = on_stop_signal;
    sigemptyset(&action.sa_mask);
    sigaction(SIGTSTP, &action, nullptr);
    redo_all_slots();
    resize_count = resize_count + 1;
}

void on_resize_signal(int) { resize_count = resize_count + 1; }

// A signal that was ignored when the program started stays ignored: the
// shell's nohup and its background jobs rely on that.
void handle(int signal_number, void (*handler)(int)) {
    struct sigaction found {};
    if (sigaction(signal_number, nullptr, &found) == 0 && found.sa_handler == SIG_IGN) return;
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(signal_number, &action, nullptr);
}

}  // namespace

TerminalChangeId add_terminal_change(TerminalChange change) {
    for (int i = 0; i < most_changes; ++i) {
        if (!slots[i].used) {
            slots[i].change = change;
            slots[i].used = true;
            return i;
        }
    }
    // All 16 slots are taken: the change is not registered, and remove_terminal_change ignores
    // this id.
    return -1;
}

void remove_terminal_change(TerminalChangeId id) {
    if (id >= 0 && id < most_changes) slots[id].used = false;
}

void undo_terminal_changes() {
    undo_all_slots();
    for (Slot& slot : slots) slot.used = false;
}

void install_signal_handlers() {
    for (int signal_number : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) {
        handle(signal_number, on_ending_signal);
    }
    handle(SIGTSTP, on_stop_signal);
    handle(SIGWINCH, on_resize_signal);
}

void set_signal_flush(void (*flush)()) { signal_flush = flush; }

unsigned terminal_resize_count() { return static_cast<unsigned>(resize_count); }
