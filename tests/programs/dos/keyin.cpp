// KEYIN: leaves a space-bar keystroke (3920h) in the BIOS keyboard buffer, as if typed.
#include "display/keystrokes.h"
#include "tests/programs/dos/helper_io.h"

extern "C" [[noreturn]] void DosMain() {
  dos::Exit(bios::StoreKey(SpaceBarKeystroke) ? 0 : 1);
}
