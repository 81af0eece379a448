/*
 * Changes a terminal's input settings so that they can be put back from a signal handler as well.
 * RawMode::take claims a slot in a fixed table, saves the settings found, applies those derived
 * from them and registers the slot's undo and redo with the terminal guard. give_back restores the
 * settings and frees the slot. The RawMode object holds only the slot's index, because the
 * handlers can reach nothing but the table.
 */
#include "terminal/raw_mode.h"

#include <termios.h>
#include <unistd.h>

#include <array>
#include <utility>

#include "terminal/terminal_guard.h"

namespace {

// The undo and redo of the terminal guard run in signal handlers and take
// no argument: each mode in use keeps plain data in a slot of its own and
// registers the functions of that slot.
struct Slot {
    bool used = false;
    // Set by the guard's undo, cleared by its redo: an end of the program
    // has given the settings back already.
    volatile bool given_back = false;
    int descriptor = -1;
    TypedAtEnd typed = TypedAtEnd::keep;
    termios found{};
    termios wanted{};
    TerminalChangeId change = -1;
};

// Also the number of modes that can be held at once; with all six slots used, take returns false.
constexpr int most_modes = 6;
std::array<Slot, most_modes> slots;

// Works on a copy of the settings found, never on the current ones, so changing modes does not
// pile up their effects.
termios derive(const termios& found, TerminalMode mode) {
    termios s = found;
    switch (mode) {
        case TerminalMode::key_wait:
        case TerminalMode::key_wait_signal_keys_as_keys:
            s.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO));
            s.c_iflag &= static_cast<tcflag_t>(~ICRNL);
            if (mode == TerminalMode::key_wait_signal_keys_as_keys) {
                s.c_lflag &= static_cast<tcflag_t>(~(ISIG | IEXTEN));
                s.c_iflag &= static_cast<tcflag_t>(~IXON);
            }
            s.c_cc[VMIN] = 1;
            s.c_cc[VTIME] = 0;
            break;
        case TerminalMode::reply_keys:
            s.c_iflag &= static_cast<tcflag_t>(
                ~(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON));
            s.c_lflag &= static_cast<tcflag_t>(~(ECHO | ECHONL | ICANON | ISIG | IEXTEN));
            s.c_cc[VMIN] = 1;
            s.c_cc[VTIME] = 0;
            break;
        case TerminalMode::between_replies:
            // These tools break with Ctrl+C.
            s.c_cc[VQUIT] = _POSIX_VDISABLE;
            break;
        case TerminalMode::picture_keys:
        case TerminalMode::picture_keys_signal_keys_as_keys:
            s.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO | IEXTEN));
            s.c_iflag &= static_cast<tcflag_t>(~(IXON | ICRNL | INLCR | IGNCR | ISTRIP));
            if (mode == TerminalMode::picture_keys_signal_keys_as_keys)
                s.c_lflag &= static_cast<tcflag_t>(~ISIG);
            // With both values 0 a read returns at once, with no bytes when nothing was typed.
            s.c_cc[VMIN] = 0;
            s.c_cc[VTIME] = 0;
            break;
        case TerminalMode::quiet:
            // Line editing and signal keys stay as they were found.
            s.c_lflag &= static_cast<tcflag_t>(~(ECHO | ECHONL));
            break;
    }
    return s;
}

void restore(Slot& slot) {
    // Flushed before the settings return, so that unread bytes are gone by the time the next
    // reader gets the terminal.
    if (slot.typed == TypedAtEnd::discard) tcflush(slot.descriptor, TCIFLUSH);
    tcsetattr(slot.descriptor, TCSANOW, &slot.found);
}

template <int index>
void undo_slot() {
    Slot& slot = slots[index];
    // Keeps a second undo from flushing and restoring again; redo clears the flag.
    if (!slot.used || slot.given_back) return;
    restore(slot);
    slot.given_back = true;
}

template <int index>
void redo_slot() {
    Slot& slot = slots[index];
    if (!slot.used) return;
    tcsetattr(slot.descriptor, TCSANOW, &slot.wanted);
    slot.given_back = false;
}

// Expands the indices 0 to 5 into one undo and redo pair per slot, so entry i acts on slots[i].
template <std::size_t... index>
constexpr std::array<TerminalChange, most_modes> make_changes(std::index_sequence<index...>) {
    return {TerminalChange{undo_slot<index>, redo_slot<index>}...};
}
constexpr std::array<TerminalChange, most_modes> slot_changes =
    make_changes(std::make_index_sequence<most_modes>());

}  // namespace

bool RawMode::take(int descriptor, TerminalMode mode, TypedAtEnd typed) {
    // A mode already held is given back first; otherwise its changed settings would be saved below
    // as the ones found.
    give_back();
    if (descriptor < 0) return false;
    int free = 0;
    while (free < most_modes && slots[free].used) ++free;
    if (free == most_modes) return false;
    Slot& slot = slots[free];
    if (tcgetattr(descriptor, &slot.found) != 0) return false;
    slot.descriptor = descriptor;
    slot.typed = typed;
    slot.wanted = derive(slot.found, mode);
    if (tcsetattr(descriptor, TCSANOW, &slot.wanted) != 0) return false;
    slot.given_back = false;
    // Set before registering, because undo and redo ignore a slot that is not in use.
    slot.used = true;
    slot.change = add_terminal_change(slot_changes[free]);
    slot_ = free;
    return true;
}

void RawMode::set(TerminalMode mode) {
    if (slot_ < 0) return;
    Slot& slot = slots[slot_];
    slot.wanted = derive(slot.found, mode);
    // While the settings are given back, only `wanted` changes, and redo applies it when the
    // program continues.
    if (!slot.given_back) tcsetattr(slot.descriptor, TCSANOW, &slot.wanted);
}

void RawMode::give_back() {
    if (slot_ < 0) return;
    Slot& slot = slots[slot_];
    if (!slot.given_back) {
        restore(slot);
        remove_terminal_change(slot.change);
    }
    slot.used = false;
    slot_ = -1;
}
