#include "display/standin/test_controls.h"

#include "display/display_observer.h"
#include "display/standin/machine.h"
#include "display/web/web_display.h"

namespace web {
namespace {

host::MachineControls controls;

}  // namespace

void ArmPageControls(const PageSettings& settings) {
  controls = {settings.clock, settings.keyAfter, settings.breakAfter};
  controls.Arm(PageMachine());
}

}  // namespace web

using web::controls;

void ObserveConsoleStart() {
  controls.AtConsoleStart(web::PageMachine());
}

// The page shows every finished frame itself, test hook included.
void ObserveDisplayCall() {}

void ObserveRetrace() {
  controls.AtRetrace(web::PageMachine(), web::PageRetraceCount());
}

bool ObserveClock(TimeOfDay& time) {
  return controls.FixedClock(time);
}
