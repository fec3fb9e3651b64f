// The host programs' display observer: the controls the environment sets for tests and capture
// (a fixed clock, a keystroke or a Ctrl-Break after the N-th retrace, every finished frame as a
// PNG file), acting on the stand-in machine at the moments display_observer.h names.
#pragma once

#include <string>

#include "display/host/settings.h"

namespace host {

// Takes the settings' controls for the run about to start and creates the capture folder; a
// keystroke asked for after retrace 0 is stored at once, before start-up. On failure returns
// false with one line saying why.
bool ArmTestControls(const HostSettings& settings, std::string& error);

}  // namespace host
