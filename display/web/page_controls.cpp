#include "display/web/page_controls.h"

#include "display/display_observer.h"
#include "display/keystrokes.h"
#include "display/web/web_display.h"

namespace web {
namespace {

PageSettings controls;

}  // namespace

void ArmPageControls(const PageSettings& settings) {
  controls = settings;
  if (controls.keyAfter == 0u) {
    PageMachine().keys.Store(SpaceBarKeystroke);
  }
}

}  // namespace web

using web::controls;

void ObserveConsoleStart() {
  if (controls.breakAfter == 0u) {
    web::PageMachine().PressCtrlBreak();
  }
}

// The page shows every finished frame itself, test hook included.
void ObserveDisplayCall() {}

void ObserveRetrace() {
  const uint64_t retraces = web::PageRetraceCount();
  if (controls.keyAfter == retraces) {
    web::PageMachine().keys.Store(SpaceBarKeystroke);
  }
  if (controls.breakAfter == retraces) {
    web::PageMachine().PressCtrlBreak();
  }
}

bool ObserveClock(TimeOfDay& time) {
  if (!controls.clock) {
    return false;
  }
  time = *controls.clock;
  return true;
}
