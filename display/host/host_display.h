// The host's side of the display interface: which presenter stands in for the PC, and the
// state of the stand-in, which tests read.
#pragma once

#include <string>

#include "display/standin/machine.h"
#include "display/host/settings.h"

namespace host {

// Opens the presenter the settings ask for and creates the capture folder. On failure returns
// false with one line saying why; nothing is left open.
bool OpenHostDisplay(const HostSettings& settings, std::string& error);

// Gives back the window or terminal and prints the statistics when asked for.
void CloseHostDisplay();
// Gives back the window or terminal, and nothing more: for a program that fails.
void ShutHostDisplay();

Machine& HostMachine();
uint64_t HostRetraceCount();

}  // namespace host
