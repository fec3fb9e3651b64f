// display.h in a web page: the demo's calls act on the host build's stand-in PC, the page shows
// its frame at each browser frame, and the waits for the retrace give the browser back its
// thread until the retrace is due, on the VGA's schedule of absolute deadlines.
#include "display/web/web_display.h"

#include "display/display.h"
#include "display/display_observer.h"
#include "display/host/machine.h"
#include "display/host/presenters/retrace_schedule.h"
#include "display/keystrokes.h"
#include "display/web/page_bridge.h"

namespace web {
namespace {

// Unpaced, the program still gives the browser its thread this often, so that input and
// painting go on.
constexpr int64_t UnpacedSliceNanos = 8'000'000;

struct PageDisplay {
  bool paced = true;
  host::Machine machine;
  host::RetracePacer pacer;
  uint64_t retraces = 0;
  int64_t sliceStart = 0;
  bool frameDrawn = false;  // a retrace has passed since the last frame was shown
};

PageDisplay display;

double MillisOf(int64_t nanos) {
  return static_cast<double>(nanos) / 1e6;
}

void TakePageInputs() {
  for (int input = TakePageInput(); input >= 0; input = TakePageInput()) {
    if (input == CtrlBreakKeystroke) {
      display.machine.PressCtrlBreak();
    } else {
      display.machine.keys.Store(static_cast<uint16_t>(input));
    }
  }
}

// The palette the page shows the frame through, 8 bits a component.
uint8_t shownPalette[DacEntries * 3];

// The draw pass follows the retrace; whatever the demo calls next sees the finished frame. The
// page paints the newest at its next browser frame: the program is suspended then, and between
// its draw passes the frame memory always holds a finished frame.
void ShowFinishedFrame() {
  if (!display.frameDrawn) {
    return;
  }
  display.frameDrawn = false;
  const host::Colours colours = host::ColoursOf(display.machine.dac);
  for (int i = 0; i < DacEntries; ++i) {
    shownPalette[i * 3] = host::RedOf(colours[i]);
    shownPalette[i * 3 + 1] = host::GreenOf(colours[i]);
    shownPalette[i * 3 + 2] = host::BlueOf(colours[i]);
  }
  ShowPageFrame(display.machine.frame.data(), shownPalette);
}

// The page queues keys, clicks and taps by itself, to be taken when the program wakes: one wake
// a retrace, where the program would otherwise be woken to look for input every few
// milliseconds.
void AwaitPacedRetrace() {
  const int64_t due = display.pacer.Next();
  display.pacer.AwaitWoken([](int64_t wakeBy) {
    SleepUntilPageTime(MillisOf(wakeBy));
    TakePageInputs();
  });
  ReportPageRetrace(MillisOf(due), MillisOf(host::MonotonicNanos()));
}

void AwaitUnpacedRetrace() {
  const int64_t now = host::MonotonicNanos();
  if (now - display.sliceStart >= UnpacedSliceNanos) {
    YieldToPage();
    display.sliceStart = host::MonotonicNanos();
  }
  TakePageInputs();
}

}  // namespace

std::vector<PageParameter> ReadPageParameters() {
  std::vector<PageParameter> parameters;
  const int count = CountPageParameters();
  for (int i = 0; i < count; ++i) {
    std::string parts[2];
    for (int part = 0; part < 2; ++part) {
      char text[PageStringBytes];
      const int length = CopyPageParameter(i, part, text, sizeof text);
      parts[part] = text;
      if (length >= PageStringBytes) {
        parts[part] += "...";
      }
    }
    parameters.push_back({parts[0], parts[1]});
  }
  return parameters;
}

void OpenPageDisplay(bool paced) {
  display.paced = paced;
  display.pacer.Start();
  display.sliceStart = host::MonotonicNanos();
}

host::Machine& PageMachine() {
  return display.machine;
}
uint64_t PageRetraceCount() {
  return display.retraces;
}

void EndPageProgram(int exitCode) {
  ReportPageEnd(exitCode);
  SuspendForever();
}

void RefusePageParameters(const std::string& line) {
  ReportPageRefusal(line.c_str());
  SuspendForever();
}

}  // namespace web

using web::display;

void StartConsole() {
  // The page starts on its text console, so there is no mode to leave. From here on a
  // Ctrl-Break is only noted.
  display.machine.breakHooked = true;
  ObserveConsoleStart();
}

void SetVideoMode(uint8_t mode) {
  ObserveDisplayCall();
  web::ShowFinishedFrame();
  display.machine.SetMode(mode);
  web::ShowPageScreen(mode == VideoModeGraphics);
}

void SetGreyPalette() {
  display.machine.WriteGreyPalette();
}

void WaitRetrace() {
  ObserveDisplayCall();
  web::ShowFinishedFrame();
  if (display.paced) {
    web::AwaitPacedRetrace();
  } else {
    web::AwaitUnpacedRetrace();
  }
  ++display.retraces;
  display.frameDrawn = true;
  ObserveRetrace();
}

void SetFramePixel(uint16_t offset, uint8_t colour) {
  display.machine.frame[offset] = colour;
}

bool KeyWaiting() {
  ObserveDisplayCall();
  web::ShowFinishedFrame();
  web::TakePageInputs();
  return display.machine.keys.Waiting();
}

void FinishConsole() {
  ObserveDisplayCall();
  web::ShowFinishedFrame();
  if (!display.machine.breakNoted) {
    return;
  }
  display.machine.breakNoted = false;
  web::DiscardPageInput();
  while (display.machine.keys.Waiting()) {
    display.machine.keys.Take();
  }
  web::WritePageConsole("^C\r\n");
  web::EndPageProgram(255);
}

TimeOfDay ReadTimeOfDay() {
  if (TimeOfDay fixed{}; ObserveClock(fixed)) {
    return fixed;
  }
  return web::ReadPageTimeOfDay();
}
