// What both programs do on a host before and after the demo itself.
#pragma once

#include "display/host/settings.h"

// Reads the environment's settings; a malformed one ends the program with one line on
// standard error and exit code 1, before anything else happens.
host::HostSettings ReadSettingsOrExit(const char* programName);

// Opens the display the settings ask for, or ends the program as above.
void OpenDisplayOrExit(const host::HostSettings& settings, const char* programName);
