// What both programs do on a host around the demo itself.
#pragma once

// Names the program, reads the environment's settings, prepares the arithmetic with the function
// given (if any), opens the display the settings ask for, runs the demo and ends with exit code 0.
// A malformed setting or no display ends the program with one line on standard error and exit
// code 1, before anything else happens. Arithmetic that cannot be prepared is the coprocessor
// missing: the program says so on standard output and ends with the coprocessor's exit code.
[[noreturn]] void RunHostProgram(const char* name, bool (*prepareArithmetic)());

// The same as a screensaver hack: its command line says where it draws (saver_command_line.h),
// after the environment's settings are read.
[[noreturn]] void RunScreensaverHack(const char* name, int argc, const char* const* argv);
