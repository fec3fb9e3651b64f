// The stand-in PC on Linux: which presenter shows it, and how it is given back.
#pragma once

#include <string>

#include "display/host/settings.h"

namespace host {

// Opens the presenter the settings ask for and creates the capture folder. On failure returns
// false with one line saying why; nothing is left open.
bool OpenHostDisplay(const HostSettings& settings, std::string& error);

// Gives back the window or terminal and prints the statistics when asked for.
void CloseHostDisplay();
// Gives back the window or terminal, and nothing more: for a program that fails.
void ShutHostDisplay();

}  // namespace host
