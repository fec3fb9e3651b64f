// REPORT: what the program run just before it left behind, one "name=value" line each, for a
// test script to read from a redirected file:
//   exit=   the exit code and termination type from INT 21h AH=4Dh (00 normal)
//   mode=   the video mode
//   key=    the keystroke waiting in the BIOS buffer (left there), or none
//   break=  the INT 1Bh vector
//   cw=     the coprocessor's control word
//   row=    each line of a text screen, up to the last one holding anything
#include "display/display.h"
#include "tests/programs/dos/helper_io.h"

namespace {

void WriteLine(const char* name, uint16_t value, int digits) {
  helper::Write(name);
  helper::WriteHex(value, digits);
  helper::Write("\r\n");
}

void WriteScreen(uint8_t mode) {
  const uint16_t segment = mode == 0x07 ? 0xB000 : 0xB800;
  const uint16_t columns = pc::PeekFar(0x40, 0x4A);
  const uint16_t rows = static_cast<uint16_t>(pc::PeekFar(0x40, 0x84) + 1);
  uint16_t lastUsed = 0;
  for (uint16_t row = 0; row < rows; ++row) {
    for (uint16_t column = 0; column < columns; ++column) {
      const uint8_t c = pc::PeekFar(segment, static_cast<uint16_t>((row * columns + column) * 2));
      if (c != ' ' && c != 0) {
        lastUsed = static_cast<uint16_t>(row + 1);
      }
    }
  }
  char line[140];
  for (uint16_t row = 0; row < lastUsed; ++row) {
    uint16_t length = 0;
    for (uint16_t column = 0; column < columns && column < 132; ++column) {
      const uint8_t c = pc::PeekFar(segment, static_cast<uint16_t>((row * columns + column) * 2));
      line[column] = c < ' ' ? '.' : static_cast<char>(c);
      if (c != ' ' && c != 0) {
        length = static_cast<uint16_t>(column + 1);
      }
    }
    line[length] = 0;
    helper::Write("row=");
    helper::Write(line);
    helper::Write("\r\n");
  }
}

}  // namespace

extern "C" [[noreturn]] void DosMain() {
  // First, before anything this program does could disturb it.
  WriteLine("exit=", dos::ReturnCode(), 4);

  const uint8_t mode = bios::GetVideoMode();
  WriteLine("mode=", mode, 2);

  uint16_t key;
  if (bios::PeekKey(key)) {
    WriteLine("key=", key, 4);
  } else {
    helper::Write("key=none\r\n");
  }

  const pc::InterruptVector breakVector = dos::GetVector(0x1B);
  helper::Write("break=");
  helper::WriteHex(breakVector.segment, 4);
  helper::Write(":");
  helper::WriteHex(breakVector.offset, 4);
  helper::Write("\r\n");

  WriteLine("cw=", dos::StoreControlWord(), 4);

  if (mode <= VideoModeLastColourText || mode == VideoModeMonochromeText) {
    WriteScreen(mode);
  }
  dos::Exit(0);
}
