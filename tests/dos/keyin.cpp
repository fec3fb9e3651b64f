// KEYIN: leaves a space-bar keystroke (3920h) in the BIOS keyboard buffer, as if typed.
#include "tests/dos/helper_io.h"

extern "C" [[noreturn]] void DosMain() {
  const uint16_t spaceBar = 0x3920;
  dos::Exit(dos::StoreKey(spaceBar) ? 0 : 1);
}
