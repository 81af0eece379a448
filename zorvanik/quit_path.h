#pragma once

// The inspector's one way out, after the usage line and on the keys q and
// Q: back to the text screen (which changes nothing when it is in use
// already), the data file closed (nothing when none was opened), an empty
// line, the normal end.
[[noreturn]] void take_quit_path();
