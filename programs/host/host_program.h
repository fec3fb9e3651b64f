// What both programs do on a host around the demo itself.
#pragma once

// Names the program, reads the environment's settings, runs the check given (if any), opens
// the display the settings ask for, runs the demo and ends with exit code 0. A malformed
// setting or no display ends the program with one line on standard error and exit code 1,
// before anything else happens.
[[noreturn]] void RunHostProgram(const char* name, void (*checkBeforeStart)());
