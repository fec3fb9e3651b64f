// Points at which a test build of a DOS program watches the display: the plain programs link
// display/dos/no_observer.cpp, whose empty definitions vanish when the program is linked, and the
// test programs under tests/dos link their own.
#pragma once

#include "display/display.h"

namespace dos {

// On entry to every display call that can follow a draw pass (WaitRetrace, KeyWaiting,
// SetVideoMode, FinishConsole): the frame drawn since the last retrace is complete.
void ObserveDisplayCall();

// When WaitRetrace has seen a retrace begin.
void ObserveRetrace();

// A fixed time of day in place of the DOS clock; false to read the clock.
bool ObserveClock(TimeOfDay& time);

}  // namespace dos
