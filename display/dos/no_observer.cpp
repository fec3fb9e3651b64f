#include "display/dos/display_observer.h"

namespace dos {

void ObserveDisplayCall() {}
void ObserveRetrace() {}
bool ObserveClock(TimeOfDay&) {
  return false;
}

}  // namespace dos
