// display.h in a web page: the demo's calls act on the host build's stand-in PC, the page shows
// its frame at each browser frame, and the waits for the retrace give the browser back its
// thread until the retrace is due, on the VGA's schedule of absolute deadlines.
#include "display/web/web_display.h"

#include <string>
#include <utility>

#include "display/display.h"
#include "display/display_observer.h"
#include "display/host/machine.h"
#include "display/host/presenters/retrace_schedule.h"
#include "display/host/quoted_value.h"
#include "display/keystrokes.h"
#include "display/web/page_bridge.h"

namespace web {
namespace {

// What the page reads of its address: more than a person or a test would write, and little
// enough that the program's fixed memory holds it all.
constexpr int MostPageParameters = 32;
constexpr size_t LongestPagePartBytes = 4096;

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

void AwaitPacedRetrace() {
  const int64_t due = display.pacer.Next();
  display.pacer.Await([](int64_t wakeBy) {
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

// Part 0 of a parameter is its name, 1 its value.
size_t PagePartBytes(int index, int part) {
  return static_cast<size_t>(CopyPageParameter(index, part, nullptr, 0));
}

// The part whole, NUL bytes and all.
std::string ReadPagePart(int index, int part, size_t bytes) {
  std::string text(bytes + 1, '\0');
  CopyPageParameter(index, part, text.data(), static_cast<int>(text.size()));
  text.resize(bytes);
  return text;
}

}  // namespace

bool ReadPageParameters(std::vector<PageParameter>& parameters, std::string& error) {
  parameters.clear();
  const int count = CountPageParameters();
  if (count > MostPageParameters) {
    error = "the address has " + std::to_string(count) + " parameters, more than the " +
            std::to_string(MostPageParameters) + " the page reads";
    return false;
  }
  for (int i = 0; i < count; ++i) {
    // Measured before they are read: a parameter a browser allows may be larger than the
    // program's memory.
    const size_t nameBytes = PagePartBytes(i, 0);
    if (nameBytes > LongestPagePartBytes) {
      error = "a parameter's name of " + std::to_string(nameBytes) + " bytes is more than the " +
              std::to_string(LongestPagePartBytes) + " the page reads";
      return false;
    }
    std::string name = ReadPagePart(i, 0, nameBytes);
    const size_t valueBytes = PagePartBytes(i, 1);
    if (valueBytes > LongestPagePartBytes) {
      error = "the value of " + host::QuoteValue(name) + " is " + std::to_string(valueBytes) +
              " bytes, more than the " + std::to_string(LongestPagePartBytes) + " the page reads";
      return false;
    }
    parameters.push_back({std::move(name), ReadPagePart(i, 1, valueBytes)});
  }
  return true;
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
