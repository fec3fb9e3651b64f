// BREAKIN <ticks> [<keys>]: stays resident and raises a Ctrl-Break that many timer ticks (18.2 a
// second) later, the way a PC BIOS does when Ctrl+Break is pressed; then stores that many
// space-bar keystrokes, as if typed right after the break.
#include "tests/programs/dos/helper_io.h"

extern "C" {
void BreakTimerHandler();
extern uint16_t BreakTicksLeft;
extern uint16_t BreakKeysAfter;
extern pc::InterruptVector PreviousTimerVector;
extern char __bss_end[];
}

extern "C" [[noreturn]] void DosMain() {
  char tail[32];
  helper::CommandTail(tail, sizeof tail);
  uint32_t ticks = 0;
  uint32_t keys = 0;
  const char* second = tail;
  while (*second != 0 && *second != ' ') {
    ++second;
  }
  while (*second == ' ') {
    ++second;
  }
  // The buffer holds 15 keystrokes, one of them the break's 0000h.
  if (!helper::ParseNumber(tail, ticks) || ticks == 0 || ticks > 0xFFFF ||
      (*second != 0 && (!helper::ParseNumber(second, keys) || keys > 14))) {
    helper::Write("usage: BREAKIN <ticks> [<keys, up to 14>]\r\n");
    dos::Exit(2);
  }
  BreakKeysAfter = static_cast<uint16_t>(keys);
  const uint8_t userTimerTick = 0x1C;
  PreviousTimerVector = dos::GetVector(userTimerTick);
  BreakTicksLeft = static_cast<uint16_t>(ticks);
  dos::SetVector(userTimerTick,
                 {static_cast<uint16_t>(reinterpret_cast<uintptr_t>(&BreakTimerHandler)),
                  pc::ProgramSegment()});
  // Everything up to the end of the program's data stays, in paragraphs.
  dos::KeepResident(static_cast<uint16_t>((reinterpret_cast<uintptr_t>(__bss_end) + 15) >> 4));
}
