// The stand-in PC in a web page: the page shows its frame at each browser frame, and the waits
// for the retrace give the browser back its thread until the retrace is due.
#include "display/web/web_display.h"

#include "display/keystrokes.h"
#include "display/standin/keystroke_makers.h"
#include "display/standin/port.h"
#include "display/standin/standin_display.h"
#include "display/web/page_bridge.h"
#include "display/web/page_picture.h"

namespace web {
namespace {

// Unpaced, the program still gives the browser its thread this often, so that input and
// painting go on.
constexpr int64_t UnpacedSliceNanos = 8'000'000;

double MillisOf(int64_t nanos) {
  return static_cast<double>(nanos) / 1e6;
}

struct PageDisplay {
  bool paced = true;
  int64_t sliceStart = 0;
  // The palette the page shows the frame through, 8 bits a component.
  uint8_t shownPalette[DacEntries * 3] = {};
};

PageDisplay display;

}  // namespace

void OpenPageDisplay(bool paced) {
  OpenPagePicture();
  display.paced = paced;
  display.sliceStart = standin::MonotonicNanos();
  standin::ResetStandIn();
  standin::StartStandIn(paced);
}

void EndPageProgram(int exitCode, PageEnding ending) {
  const char* const how[] = {"key", "ctrl-break", "no-coprocessor"};
  ReportPageEnd(exitCode, how[static_cast<int>(ending)]);
  SuspendForever();
}

void RefusePageParameters(const std::string& line) {
  ReportPageRefusal(line.c_str());
  SuspendForever();
}

}  // namespace web

// What the stand-in asks of the page (port.h), through page_bridge.h.
namespace standin {

using web::display;

void ChangeShownMode(const Machine& machine) {
  web::ShowPageScreen(machine.videoMode == VideoModeGraphics);
}

// The page paints the newest finished frame at its next browser frame (page_picture.h); the
// test hook gets each one.
void FinishFrame(Machine& machine) {
  web::NoteFinishedFrame();
  const Colours colours = ColoursOf(machine.dac);
  for (int i = 0; i < DacEntries; ++i) {
    display.shownPalette[i * 3] = RedOf(colours[i]);
    display.shownPalette[i * 3 + 1] = GreenOf(colours[i]);
    display.shownPalette[i * 3 + 2] = BlueOf(colours[i]);
  }
  web::ShowPageFrame(machine.frame.data(), display.shownPalette);
}

void ShowFrame(const Machine&, int64_t) {}

// The page queues keys, clicks and taps by itself, to be taken once the retrace has begun: one
// wake a retrace, where looking for input would wake the program every few milliseconds.
bool InputWhileWaiting() {
  return false;
}

bool WaitEndsOnInput() {
  return false;
}

void WaitUntil(int64_t nanos) {
  if (display.paced) {
    web::SleepUntilPageTime(web::MillisOf(nanos));
    return;
  }
  if (MonotonicNanos() - display.sliceStart >= web::UnpacedSliceNanos) {
    web::YieldToPage();
    display.sliceStart = MonotonicNanos();
  }
}

void PollInput(Machine& machine) {
  for (web::PageInput input = web::TakePageInput(); input.kind != web::PageInputKind::None;
       input = web::TakePageInput()) {
    switch (input.kind) {
      case web::PageInputKind::CtrlBreak:
        machine.PressCtrlBreak();
        break;
      case web::PageInputKind::Click:
        machine.keys.Store(EnterKeystroke);
        break;
      case web::PageInputKind::Key:
        machine.keys.Store(KeystrokeOf(UnnamedScanCode, input.character));
        break;
      case web::PageInputKind::None:
        break;
    }
  }
}

void DiscardInput() {
  web::DiscardPageInput();
}

void NoteRetrace(int64_t dueNanos, int64_t reachedNanos) {
  web::ReportPageRetrace(web::MillisOf(dueNanos), web::MillisOf(reachedNanos));
}

TimeOfDay ReadLocalTime() {
  return web::ReadPageTimeOfDay();
}

// The stand-in ends a run itself only after a Ctrl-Break.
void EndRun(int exitCode, const char* consoleText) {
  web::WritePageConsole(consoleText);
  web::EndPageProgram(exitCode, web::PageEnding::CtrlBreak);
}

}  // namespace standin
