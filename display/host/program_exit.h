// The one way a host program ends, as a DOS program ends through INT 21h function 4Ch: the
// window or the terminal is given back first, so no way out leaves the screen taken.
#pragma once

#include <string>

namespace host {

// The name that starts every line the program says on standard error; the name it was run
// under until set.
void NameProgram(const char* name);
// That name, which is also the window's title.
const char* ProgramName();

// One line on standard error: the program's name, then the text.
void SayOnStandardError(const std::string& text);

// How the display is given back on the way out: in full (statistics included), or for a
// program that fails. The display sets them when it opens; until then there is nothing to give
// back.
void GiveBackOnEnding(void (*close)(), void (*shut)());

// Gives back the display, prints the statistics when asked for, flushes standard output and
// ends the process with the code.
[[noreturn]] void EndProgram(int exitCode);

// Gives back the display as EndProgram does, then ends the process by the signal itself, as a
// program without a handler for it would end: the way a screensaver hack answers its SIGTERM.
[[noreturn]] void EndProgramBySignal(int signal);

// Gives back the display, says why on one line and ends the process with exit code 1.
[[noreturn]] void FailProgram(const std::string& why);

}  // namespace host
