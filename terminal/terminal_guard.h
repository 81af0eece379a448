#pragma once

// Whatever changes the terminal (the console's scroll region, raw key
// input, the display's alternate screen) registers how to undo and redo
// the change. Every end undoes them, and so does every signal that ends or
// stops the program; a continue after a stop redoes them. Both functions
// must be async-signal-safe: they write fixed bytes or call tcsetattr.
struct TerminalChange {
    void (*undo)();
    void (*redo)();
};

using TerminalChangeId = int;
TerminalChangeId add_terminal_change(TerminalChange change);
// Forgets a change that its owner has undone itself.
void remove_terminal_change(TerminalChangeId id);

// Undoes every registered change, the newest first, and forgets them.
void undo_terminal_changes();

// Installs the handlers for SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGTSTP and
// SIGWINCH, each only where the signal is not ignored (nohup, a background
// job). Called once by the tool's start.
void install_signal_handlers();

// A function the signal handlers call first, to get buffered output out.
void set_signal_flush(void (*flush)());

// Counts the changes of the terminal's size (and the continues after a
// stop, when the size may have changed as well). Each reader keeps the count
// it last saw and compares.
unsigned terminal_resize_count();
