// The host programs' test controls, as the environment sets them: the stand-in's own (a fixed
// clock, a keystroke or a Ctrl-Break after the N-th retrace), and every finished frame kept as
// a PNG file.
#pragma once

#include <string>

#include "display/host/settings.h"
#include "display/standin/machine.h"

namespace host {

// Takes the settings' controls for the run about to start and creates the capture folder; a
// keystroke asked for after retrace 0 is stored at once, before start-up. On failure returns
// false with one line saying why.
bool ArmTestControls(const HostSettings& settings, std::string& error);

// A finished frame, written when a capture was asked for. A full capture ends the run as a key
// would, before a frame goes unrecorded; a frame that cannot be written ends the program.
void CaptureFinishedFrame(standin::Machine& machine);

}  // namespace host
