// The display observer of DCCAP and DC87CAP, the capture builds the fidelity test compares with
// the host programs' captures. Arguments: "HH:MM:SS.hh N" — the time of day the demo reads in
// place of the clock, and the retrace after which a space-bar keystroke is stored (0 for none: a
// keystroke typed before the start), as the host programs' DOTCLOUD_CLOCK and DOTCLOUD_KEY_AFTER
// do. Each finished frame's 64000 bytes are
// appended to FRAMES.BIN in the current folder.
#include "display/display_observer.h"
#include "display/keystrokes.h"
#include "platform/dos/dos.h"
#include "platform/pc/bios.h"
#include "platform/pc/pc.h"
#include "tests/programs/dos/helper_io.h"

namespace {

bool started = false;
TimeOfDay clock;
uint32_t keyAfter = 0;
uint32_t retraces = 0;
bool frameDrawn = false;
bool fileCreated = false;

[[noreturn]] void Fail(const char* message) {
  bios::SetVideoMode(VideoModeText);
  helper::Write(message);
  dos::Exit(3);
}

bool TwoDigits(const char* text, int limit, uint8_t& value) {
  if (text[0] < '0' || text[0] > '9' || text[1] < '0' || text[1] > '9') {
    return false;
  }
  value = static_cast<uint8_t>((text[0] - '0') * 10 + (text[1] - '0'));
  return value <= limit;
}

void Start() {
  if (started) {
    return;
  }
  started = true;
  char tail[64];
  const uint16_t length = helper::CommandTail(tail, sizeof tail);
  const bool parsed =
      length > 12 && tail[2] == ':' && tail[5] == ':' && tail[8] == '.' && tail[11] == ' ' &&
      TwoDigits(tail, 23, clock.hours) && TwoDigits(tail + 3, 59, clock.minutes) &&
      TwoDigits(tail + 6, 59, clock.seconds) && TwoDigits(tail + 9, 99, clock.hundredths) &&
      helper::ParseNumber(tail + 12, keyAfter);
  if (!parsed) {
    Fail("usage: DCCAP HH:MM:SS.hh <key after retraces>\r\n");
  }
}

void AppendFrame() {
  const int32_t handle = dos::OpenForWriting("FRAMES.BIN", !fileCreated);
  if (handle < 0) {
    Fail("cannot open FRAMES.BIN\r\n");
  }
  fileCreated = true;
  const auto h = static_cast<uint16_t>(handle);
  dos::SeekToEnd(h);
  if (dos::WriteHandle(h, pc::FrameSegment, 0, FrameBytes) != FrameBytes) {
    Fail("cannot write FRAMES.BIN\r\n");
  }
  dos::Close(h);
}

}  // namespace

void ObserveConsoleStart() {}

void ObserveDisplayCall() {
  Start();
  if (!frameDrawn) {
    return;
  }
  frameDrawn = false;
  AppendFrame();
}

void ObserveRetrace() {
  Start();
  ++retraces;
  frameDrawn = true;
  if (keyAfter != 0 && retraces == keyAfter) {
    bios::StoreKey(SpaceBarKeystroke);
  }
}

bool ObserveClock(TimeOfDay& time) {
  Start();
  time = clock;
  return true;
}
