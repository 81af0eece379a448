#pragma once

#include <string>

// The terminal's keys outside of a reply: what was typed ahead while the
// console asked the terminal for its cursor, the discard before the break
// end's report, and the key wait after a report.

// Keeps bytes that arrived on the terminal while the console asked it for
// the cursor position: keys typed ahead, for the first reader of keys.
void keep_typed_ahead(std::string bytes);
std::string take_typed_ahead();

// Discards what was typed so far and not read.
void discard_typed_keys();

// Waits for one key (not shown) on the terminal. The failure has been
// reported: Ctrl+C, Ctrl+\ and Ctrl+Z are keys here too.
void wait_for_terminal_key();
