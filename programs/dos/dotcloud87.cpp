// DOTCLD87.COM: the demo with its real arithmetic on the x87 coprocessor.
#include "demo/driver.h"
#include "display/dos/dos_console.h"
#include "numeric/coprocessor.h"

extern "C" [[noreturn]] void DosMain() {
  CheckCoprocessor();
  RunDotCloud();
  EndDosProgram(0);
}
