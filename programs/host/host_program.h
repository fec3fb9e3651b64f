// What both programs do on a host around the demo itself.
#pragma once

#include "programs/host/command_line.h"

// Answers --help and --version, names the program, checks the environment's settings, prepares
// the arithmetic with the function given (if any), opens the display the settings ask for,
// runs the demo and ends with exit code 0. A mistyped or malformed setting or no display ends
// the program with one line on standard error and exit code 1, before anything else happens.
// Arithmetic that cannot be prepared is the coprocessor missing: the program says so on
// standard output and ends with the coprocessor's exit code.
[[noreturn]] void RunHostProgram(const host::ProgramDescription& program,
                                 bool (*prepareArithmetic)(), int argc, char** argv);

// The same as a screensaver hack, which takes its own command line (saver_command_line.h), read
// after the environment, in place of --help and --version.
[[noreturn]] void RunScreensaverHack(const host::ProgramDescription& program, int argc,
                                     char** argv);
