#pragma once

#include "common/key.h"

// The command keys, each the character of a key, case-sensitively (a key
// that gives a scan code is no command):
//   + -   palette location one byte on or back, palette load, its line
//   / *   width one more or one less, its line (no drawing)
//   a d   header 20 back or on          A D  header 1 back or on
//   w s   header 10 rows back or on     W S  header one row back or on
//   x     header 200 rows on
//   b B   tile view                     g G  palette location := header
//   q Q   quit
// After every key but + - b B q Q a header below 0 becomes 0, and the
// linear view is drawn again when the header differs from the one it was
// last drawn at (or only its status lines, where the key waiting after it
// replaces it entirely: zorvanik/replaced_view.h).

enum class KeyOutcome { next_pass, quit };

// One pass of the loop for the polled key (none when none was waiting).
KeyOutcome handle_key(const Key& key);

// Polls and handles keys until q or Q, then takes the quit path. The
// display presents the picture whenever its poll finds no key waiting.
[[noreturn]] void run_key_loop();
