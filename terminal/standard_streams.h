#pragma once

// Whether standard input and standard output are a terminal, found once:
// at the tool's start, or by the first question in a program without one.
// Every choice between the terminal's and the redirected way (the console's
// sink, the keys of replies and pictures, the ends' key wait, the display's
// backend) is made from this one answer.
enum class StreamKind { terminal, redirected };

struct StandardStreams {
    StreamKind input;
    StreamKind output;
};

const StandardStreams& standard_streams();

// The terminal's input for the console's questions and key waits: standard
// input when it is the terminal, else the controlling terminal (opened once,
// -1 without one).
int terminal_input_descriptor();
