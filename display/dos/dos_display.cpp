// display.h on a PC under DOS: the BIOS for modes, keys and Ctrl-Break, the VGA's ports and
// frame memory directly, DOS for the clock, text output and the exit.
#include "display/display.h"

#include "display/display_observer.h"
#include "display/dos/dos_console.h"
#include "platform/dos/dos.h"
#include "platform/pc/bios.h"
#include "platform/pc/pc.h"

extern "C" void BreakHandler();

namespace {

const uint8_t BreakVector = 0x1B;
const uint16_t DacWriteIndex = 0x3C8;
const uint16_t DacData = 0x3C9;
const uint16_t InputStatus1 = 0x3DA;
const uint8_t VerticalRetrace = 0x08;

bool breakVectorTaken = false;
pc::InterruptVector previousBreakVector;

void RestoreBreakVector() {
  if (breakVectorTaken) {
    dos::SetVector(BreakVector, previousBreakVector);
    breakVectorTaken = false;
  }
}

}  // namespace

[[noreturn]] void EndDosProgram(uint8_t exitCode) {
  RestoreBreakVector();
  dos::Exit(exitCode);
}

void StartConsole() {
  const uint8_t mode = bios::GetVideoMode();
  if (mode != VideoModeMonochromeText && mode > VideoModeLastColourText) {
    bios::SetVideoMode(VideoModeText);
  }
  previousBreakVector = dos::GetVector(BreakVector);
  breakVectorTaken = true;
  dos::SetVector(BreakVector, {static_cast<uint16_t>(reinterpret_cast<uintptr_t>(&BreakHandler)),
                               pc::ProgramSegment()});
  ObserveConsoleStart();
}

void SetVideoMode(uint8_t mode) {
  ObserveDisplayCall();
  bios::SetVideoMode(mode);
}

void SetGreyPalette() {
  // The index is written afresh for every entry, so no entry depends on where the DAC's
  // auto-increment happens to stand.
  for (uint16_t i = 0; i < DacEntries; ++i) {
    const auto level = static_cast<uint8_t>(i);
    pc::OutPort(DacWriteIndex, level);
    pc::OutPort(DacData, level);
    pc::OutPort(DacData, level);
    pc::OutPort(DacData, level);
  }
}

void WaitRetrace() {
  ObserveDisplayCall();
  // A retrace already under way is let pass first, so the wait always ends at a beginning.
  while ((pc::InPort(InputStatus1) & VerticalRetrace) != 0) {
  }
  while ((pc::InPort(InputStatus1) & VerticalRetrace) == 0) {
  }
  ObserveRetrace();
}

void SetFramePixel(uint16_t offset, uint8_t colour) {
  pc::PokeFar(pc::FrameSegment, offset, colour);
}

bool KeyWaiting() {
  ObserveDisplayCall();
  return bios::KeyWaiting();
}

void FinishConsole() {
  ObserveDisplayCall();
  if (BreakNoted == 0) {
    return;
  }
  BreakNoted = 0;
  // The BIOS leaves a 0000h keystroke behind for a Ctrl-Break; it goes with the rest.
  while (bios::KeyWaiting()) {
    bios::TakeKey();
  }
  dos::WriteDollarString("^C\r\n$");
  EndDosProgram(255);
}

TimeOfDay ReadTimeOfDay() {
  TimeOfDay time;
  if (ObserveClock(time)) {
    return time;
  }
  const dos::DosTime now = dos::GetTime();
  return TimeOfDay{static_cast<uint8_t>(now.cx >> 8), static_cast<uint8_t>(now.cx),
                   static_cast<uint8_t>(now.dx >> 8), static_cast<uint8_t>(now.dx)};
}
