// Points at which a display lets an observer watch the demo, and steer it as the tests do: fix
// the clock, store a keystroke or press Ctrl-Break after a chosen retrace, keep each finished
// frame. Every platform's display calls them at the same moments. The host programs always link
// display/host/test_controls.cpp, which the environment drives; the plain DOS programs link
// display/dos/no_observer.cpp, whose empty definitions vanish when the program is linked, and
// the DOS test builds under tests/programs/dos link their own.
#pragma once

#include "display/display.h"

// In StartConsole, once Ctrl-Break is noted rather than acted on.
void ObserveConsoleStart();

// On entry to every display call that can follow a draw pass (WaitRetrace, KeyWaiting,
// SetVideoMode, FinishConsole): the frame drawn since the last retrace is complete.
void ObserveDisplayCall();

// When WaitRetrace has seen a retrace begin.
void ObserveRetrace();

// A fixed time of day in place of the clock; false to read the clock.
bool ObserveClock(TimeOfDay& time);
