#pragma once

#include <string>

// What is waiting to be read on the terminal `descriptor` now, without
// waiting. Called right after the terminal is put into raw mode: what is
// waiting then arrived while it was in its ordinary line mode, which turns
// Enter (CR) into a line feed, so line feeds are given back as the Enter
// that was typed. Keys typed ahead of a prompt thus answer it.
std::string read_pending_keys(int descriptor);
