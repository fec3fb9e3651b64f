// display.h on the stand-in PC: the demo's calls act on the machine, the front end shows it
// (port.h), and the observer watches as display_observer.h says. Every host front end shares
// this one.
#include "display/standin/standin_display.h"

#include <array>

#include "display/display.h"
#include "display/display_observer.h"
#include "display/standin/port.h"

namespace standin {
namespace {

struct StandIn {
  Machine machine;
  bool paced = true;
  RetracePacer pacer;
  uint64_t retraces = 0;
  bool frameDrawn = false;  // a retrace has passed since the last frame was finished
  // For the whole frame memory, which spares a write a test of where it goes.
  std::array<uint16_t, FrameMemoryBytes / FrameBlockBytes> frameWrites{};
};

// Never destroyed: a library that ends the process from inside itself, as Xlib does when the
// X server goes away, must not find the machine torn down under it by a destructor at exit.
StandIn& standIn = *new StandIn;

// Every block may have changed: the counts go on moving, so that no front end takes one for
// unchanged.
void CountWholeFrameWritten() {
  for (uint16_t& writes : standIn.frameWrites) {
    ++writes;
  }
}

// The draw pass follows the retrace; whatever the demo calls next sees the finished frame.
void EnterDisplayCall() {
  ObserveDisplayCall();
  if (standIn.frameDrawn) {
    standIn.frameDrawn = false;
    FinishFrame(standIn.machine);
  }
}

void AwaitPacedRetrace() {
  const int64_t due = standIn.pacer.Next();
  ShowFrame(standIn.machine, due);
  if (InputWhileWaiting() && WaitEndsOnInput()) {
    standIn.pacer.AwaitWoken([](int64_t wakeBy) {
      PollInput(standIn.machine);
      WaitUntil(wakeBy);
    });
  } else if (InputWhileWaiting()) {
    standIn.pacer.Await([](int64_t wakeBy) {
      PollInput(standIn.machine);
      WaitUntil(wakeBy);
    });
  } else {
    // Nothing to read meanwhile: one wait, not one every PollNanos.
    standIn.pacer.Await([due](int64_t) { WaitUntil(due); });
  }
  NoteRetrace(due, MonotonicNanos());
}

void AwaitUnpacedRetrace() {
  const int64_t now = MonotonicNanos();
  ShowFrame(standIn.machine, now);
  WaitUntil(now);
}

}  // namespace

void ResetStandIn() {
  standIn.machine = Machine{};
  standIn.retraces = 0;
  standIn.frameDrawn = false;
}

void StartStandIn(bool paced) {
  standIn.paced = paced;
  standIn.pacer = RetracePacer{};
  standIn.pacer.Start();
}

Machine& StandInMachine() {
  return standIn.machine;
}

uint64_t RetraceCount() {
  return standIn.retraces;
}

std::span<const uint16_t> FrameWrites() {
  return std::span<const uint16_t>(standIn.frameWrites).first(FrameBlocks);
}

const PacingStatistics& Pacing() {
  return standIn.pacer.Statistics();
}

}  // namespace standin

using standin::standIn;

void StartConsole() {
  // The stand-in's console is always a text console, so there is no mode to leave. From here
  // on a Ctrl-Break is only noted.
  standIn.machine.breakHooked = true;
  ObserveConsoleStart();
}

void SetVideoMode(uint8_t mode) {
  standin::EnterDisplayCall();
  standIn.machine.SetMode(mode);
  standin::CountWholeFrameWritten();
  standin::ChangeShownMode(standIn.machine);
}

void SetGreyPalette() {
  standIn.machine.WriteGreyPalette();
}

void WaitRetrace() {
  standin::EnterDisplayCall();
  if (standIn.paced) {
    standin::AwaitPacedRetrace();
  } else {
    standin::AwaitUnpacedRetrace();
  }
  // Input that came while the retrace was awaited, and whatever ends the wait early.
  standin::PollInput(standIn.machine);
  ++standIn.retraces;
  standIn.frameDrawn = true;
  ObserveRetrace();
}

void SetFramePixel(uint16_t offset, uint8_t colour) {
  standIn.machine.frame[offset] = colour;
  ++standIn.frameWrites[offset / standin::FrameBlockBytes];
}

bool KeyWaiting() {
  standin::EnterDisplayCall();
  standin::PollInput(standIn.machine);
  return standIn.machine.keys.Waiting();
}

void FinishConsole() {
  standin::EnterDisplayCall();
  if (!standIn.machine.breakNoted) {
    return;
  }
  standIn.machine.breakNoted = false;
  standin::DiscardInput();
  while (standIn.machine.keys.Waiting()) {
    standIn.machine.keys.Take();
  }
  // What DOS prints when a program ends on a Ctrl-Break.
  standin::EndRun(255, "^C\r\n");
}

TimeOfDay ReadTimeOfDay() {
  if (TimeOfDay fixed{}; ObserveClock(fixed)) {
    return fixed;
  }
  return standin::ReadLocalTime();
}
