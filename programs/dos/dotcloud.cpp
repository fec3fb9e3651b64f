// DOTCLOUD.COM: the demo with its real arithmetic in software Float48.
#include "demo/driver.h"
#include "display/dos/dos_console.h"

extern "C" [[noreturn]] void DosMain() {
  RunDotCloud();
  EndDosProgram(0);
}
