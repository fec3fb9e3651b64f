// SETMODE <mode>: sets a video mode through the BIOS, e.g. SETMODE 13h.
#include "tests/programs/dos/helper_io.h"

extern "C" [[noreturn]] void DosMain() {
  char tail[32];
  helper::CommandTail(tail, sizeof tail);
  uint32_t mode = 0;
  if (!helper::ParseNumber(tail, mode) || mode > 0xFF) {
    helper::Write("usage: SETMODE <mode>\r\n");
    dos::Exit(2);
  }
  bios::SetVideoMode(static_cast<uint8_t>(mode));
  dos::Exit(0);
}
