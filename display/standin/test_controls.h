// The controls that steer the stand-in PC for tests, whichever front end shows it: a fixed
// clock, and a space-bar keystroke or a Ctrl-Break right after the N-th retrace. They act on the
// stand-in's machine at the moments display_observer.h names.
#pragma once

#include <cstdint>
#include <optional>

#include "display/display.h"
#include "display/standin/machine.h"

namespace standin {

struct MachineControls {
  std::optional<TimeOfDay> clock;
  std::optional<uint64_t> keyAfter;
  std::optional<uint64_t> breakAfter;

  // Before start-up: a keystroke asked for after retrace 0 is stored at once.
  void Arm(Machine& machine) const;
  // Once Ctrl-Break is noted rather than acted on: a break asked for after retrace 0 comes.
  void AtConsoleStart(Machine& machine) const;
  // Right after the retrace-th retrace has begun.
  void AtRetrace(Machine& machine, uint64_t retrace) const;
  // The fixed time of day; false when the clock is to be read.
  bool FixedClock(TimeOfDay& time) const;
};

// Takes the controls for the run about to start, on the stand-in's fresh machine; a keystroke
// asked for after retrace 0 is stored at once, before start-up.
void ArmTestControls(const MachineControls& controls);

}  // namespace standin
