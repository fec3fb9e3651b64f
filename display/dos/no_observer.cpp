#include "display/display_observer.h"

void ObserveConsoleStart() {}
void ObserveDisplayCall() {}
void ObserveRetrace() {}
bool ObserveClock(TimeOfDay&) {
  return false;
}
