// The display observer of DCTIME and DC87TIME, the timing builds of the speed script. Argument:
// the number of retraces N to run for. Each retrace's beginning is timed on the PIT's channel 0;
// a gap of k retrace periods between two frames means k - 1 retraces were missed. The start-up
// (from the console's start to the first display call after it, which sets the video mode) is
// timed on the BIOS's ticks and the PIT together. After retrace N the counts go to TIMING.TXT
// and a space-bar keystroke ends the demo.
#include "display/display_observer.h"
#include "display/keystrokes.h"
#include "tests/programs/dos/helper_io.h"

namespace {

const uint16_t PitChannel0 = 0x40;
const uint16_t PitCommand = 0x43;
// Channel 0, low then high byte, mode 2 (rate generator), the BIOS's count of 65536. Mode 2
// counts down by one per input clock, where the BIOS's mode 3 counts by two, twice a period.
const uint8_t PitMode2 = 0x34;
const uint8_t PitMode3 = 0x36;
const uint8_t PitLatch0 = 0x00;
// 1193182 Hz over the VGA's 70.086 Hz mode 13h refresh.
const uint32_t PitCountsPerRetrace = 17025;
// The first frames follow the start-up and are not counted.
const uint32_t SettlingRetraces = 3;

bool started = false;
uint32_t duration = 0;
uint32_t retraces = 0;
uint16_t previousCount = 0;
uint32_t timedFrames = 0;
uint32_t missed = 0;
uint32_t longestGap = 0;
uint32_t unmeasured = 0;
uint16_t firstTick = 0;
uint16_t lastTick = 0;
bool startupTimed = false;
uint16_t startupTick = 0;
uint16_t startupCount = 0;
uint32_t startupMicroseconds = 0;

[[noreturn]] void Fail(const char* message) {
  bios::SetVideoMode(VideoModeText);
  helper::Write(message);
  dos::Exit(3);
}

void Start() {
  if (started) {
    return;
  }
  started = true;
  char tail[32];
  helper::CommandTail(tail, sizeof tail);
  if (!helper::ParseNumber(tail, duration) || duration <= SettlingRetraces) {
    Fail("usage: DCTIME <retraces, more than 3>\r\n");
  }
  pc::OutPort(PitCommand, PitMode2);
  pc::OutPort(PitChannel0, 0);
  pc::OutPort(PitChannel0, 0);
}

uint16_t ReadPit() {
  pc::DisableInterrupts();
  pc::OutPort(PitCommand, PitLatch0);
  const uint8_t low = pc::InPort(PitChannel0);
  const uint8_t high = pc::InPort(PitChannel0);
  pc::EnableInterrupts();
  return static_cast<uint16_t>(low | (high << 8));
}

// The low word of the BIOS's count of timer ticks at 40:6Ch.
uint16_t BiosTicks() {
  return static_cast<uint16_t>(pc::PeekFar(0x40, 0x6C) | (pc::PeekFar(0x40, 0x6D) << 8));
}

// The PIT's count and the BIOS's ticks read together: a tick that falls between the two reads
// shows as a count that has wrapped, and the pair is read again.
void ReadTime(uint16_t& tick, uint16_t& count) {
  do {
    tick = BiosTicks();
    count = ReadPit();
  } while (BiosTicks() != tick);
}

// Counts of 1193182 Hz since the given time, in microseconds.
uint32_t MicrosecondsSince(uint16_t tick, uint16_t count) {
  uint16_t nowTick;
  uint16_t nowCount;
  ReadTime(nowTick, nowCount);
  const uint32_t counts =
      uint32_t{static_cast<uint16_t>(nowTick - tick)} * 65536u + count - nowCount;
  // counts * 1000000 / 1193182 (0.8381) as counts * 838 / 1000, without overflow for an hour.
  return counts / 1000u * 838u + counts % 1000u * 838u / 1000u;
}

void WriteNumber(uint16_t handle, const char* name, uint32_t value) {
  char text[24];
  uint16_t n = 0;
  while (name[n] != 0) {
    text[n] = name[n];
    ++n;
  }
  char digits[11];
  int count = 0;
  do {
    digits[count++] = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value != 0);
  while (count > 0) {
    text[n++] = digits[--count];
  }
  text[n++] = '\r';
  text[n++] = '\n';
  dos::WriteHandle(handle, pc::ProgramSegment(),
                   static_cast<uint16_t>(reinterpret_cast<uintptr_t>(text)), n);
}

void Report() {
  pc::OutPort(PitCommand, PitMode3);
  pc::OutPort(PitChannel0, 0);
  pc::OutPort(PitChannel0, 0);
  const int32_t handle = dos::OpenForWriting("TIMING.TXT", true);
  if (handle < 0) {
    Fail("cannot create TIMING.TXT\r\n");
  }
  const auto h = static_cast<uint16_t>(handle);
  WriteNumber(h, "frames=", timedFrames);
  WriteNumber(h, "missed=", missed);
  WriteNumber(h, "longest=", longestGap);
  WriteNumber(h, "unmeasured=", unmeasured);
  WriteNumber(h, "ticks=", static_cast<uint16_t>(lastTick - firstTick));
  WriteNumber(h, "startup_us=", startupMicroseconds);
  dos::Close(h);
}

}  // namespace

void ObserveConsoleStart() {
  Start();
  ReadTime(startupTick, startupCount);
}

void ObserveDisplayCall() {
  Start();
  if (!startupTimed) {
    startupTimed = true;
    startupMicroseconds = MicrosecondsSince(startupTick, startupCount);
  }
}

void ObserveRetrace() {
  Start();
  const uint16_t count = ReadPit();
  ++retraces;
  if (retraces > SettlingRetraces) {
    // The counter runs down and wraps at 65536 counts, 3.8 retraces: a gap longer than that
    // reads short, which the BIOS ticks in the report show.
    const uint16_t elapsed = static_cast<uint16_t>(previousCount - count);
    const uint32_t gap = (elapsed + PitCountsPerRetrace / 2) / PitCountsPerRetrace;
    if (timedFrames == 0) {
      firstTick = BiosTicks();
    }
    lastTick = BiosTicks();
    ++timedFrames;
    if (gap == 0) {
      ++unmeasured;  // a whole number of wraps past a frame
    } else if (gap > 1) {
      missed += gap - 1;
    }
    if (gap > longestGap) {
      longestGap = gap;
    }
  }
  previousCount = count;
  if (retraces == duration) {
    Report();
    bios::StoreKey(SpaceBarKeystroke);
  }
}

bool ObserveClock(TimeOfDay&) {
  Start();
  return false;
}
