#include "display/standin/test_controls.h"

#include "display/display_observer.h"
#include "display/standin/standin_display.h"

namespace standin {
namespace {

MachineControls armed;

}  // namespace

void MachineControls::Arm(Machine& machine) const {
  if (keyAfter == 0u) {
    machine.keys.Store(SpaceBarKeystroke);
  }
}

void MachineControls::AtConsoleStart(Machine& machine) const {
  if (breakAfter == 0u) {
    machine.PressCtrlBreak();
  }
}

void MachineControls::AtRetrace(Machine& machine, uint64_t retrace) const {
  if (keyAfter == retrace) {
    machine.keys.Store(SpaceBarKeystroke);
  }
  if (breakAfter == retrace) {
    machine.PressCtrlBreak();
  }
}

bool MachineControls::FixedClock(TimeOfDay& time) const {
  if (!clock) {
    return false;
  }
  time = *clock;
  return true;
}

void ArmTestControls(const MachineControls& controls) {
  armed = controls;
  armed.Arm(StandInMachine());
}

}  // namespace standin

using standin::armed;

void ObserveConsoleStart() {
  armed.AtConsoleStart(standin::StandInMachine());
}

// A finished frame goes to the front end itself (FinishFrame in port.h), capture included.
void ObserveDisplayCall() {}

void ObserveRetrace() {
  armed.AtRetrace(standin::StandInMachine(), standin::RetraceCount());
}

bool ObserveClock(TimeOfDay& time) {
  return armed.FixedClock(time);
}
