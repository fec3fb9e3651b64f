// display.h on a host: the demo's calls act on the stand-in machine, a presenter shows it, and
// the environment's test controls inject keystrokes and breaks at chosen retraces.
#include "display/host/host_display.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <optional>

#include "display/display.h"
#include "display/host/capture.h"
#include "display/host/presenters/presenter.h"

namespace host {
namespace {

// A keystroke as the BIOS stores one for the space bar.
constexpr uint16_t InjectedKeystroke = 0x3920;

volatile std::sig_atomic_t pendingBreaks = 0;
volatile std::sig_atomic_t pendingTermination = 0;

void OnInterrupt(int) {
  pendingBreaks = pendingBreaks + 1;
}
void OnTermination(int signal) {
  pendingTermination = signal;
}

struct HostDisplay {
  HostSettings settings;
  std::string programName;
  Machine machine;
  std::unique_ptr<Presenter> presenter;
  std::optional<FrameCapture> capture;
  uint64_t retraces = 0;
  bool frameDrawn = false;  // a retrace has passed since the last capture
  bool open = false;
};

// Never destroyed: a library that ends the process from inside itself, as Xlib does when the
// X server goes away, must not find the window torn down under it by a destructor at exit.
HostDisplay& display = *new HostDisplay;

void Fail(const std::string& message) {
  if (display.presenter) {
    display.presenter->Shut();
  }
  std::fprintf(stderr, "%s: %s\n", display.programName.c_str(), message.c_str());
  std::exit(1);
}

// The draw pass follows the retrace; whatever the demo calls next sees the finished frame.
void CaptureFinishedFrame() {
  if (!display.frameDrawn) {
    return;
  }
  display.frameDrawn = false;
  if (display.capture) {
    std::string error;
    if (!display.capture->Write(display.machine, error)) {
      Fail(error);
    }
  }
}

void TakeSignals() {
  if (pendingTermination != 0) {
    EndHostProgram(128 + pendingTermination);
  }
  while (pendingBreaks > 0) {
    pendingBreaks = pendingBreaks - 1;
    display.machine.PressCtrlBreak();
  }
}

void InstallSignals() {
  struct sigaction action {};
  sigemptyset(&action.sa_mask);
  action.sa_handler = OnInterrupt;
  sigaction(SIGINT, &action, nullptr);
  action.sa_handler = OnTermination;
  sigaction(SIGTERM, &action, nullptr);
  sigaction(SIGHUP, &action, nullptr);
}

std::unique_ptr<Presenter> MakePresenter(const HostSettings& settings, std::string& error) {
  switch (settings.presenter) {
    case PresenterKind::Headless:
      return MakeHeadlessPresenter(settings.pacedHeadless);
    case PresenterKind::Window: {
      std::string whyNot;
      auto window = MakeWindowPresenter(display.programName, settings.scaling, whyNot);
      if (!window) {
        error = whyNot;
      }
      return window;
    }
    case PresenterKind::Terminal: {
      std::string whyNot;
      auto terminal = MakeTerminalPresenter(whyNot);
      if (!terminal) {
        error = "cannot show the dots in the terminal (" + whyNot + ")";
      }
      return terminal;
    }
    case PresenterKind::Automatic: {
      std::string whyNot;
      auto window = MakeWindowPresenter(display.programName, settings.scaling, whyNot);
      if (window) {
        return window;
      }
      error = whyNot;
      // Over SSH or on a console the terminal is the screen there is.
      if (isatty(STDOUT_FILENO) != 0) {
        std::string terminalWhyNot;
        auto terminal = MakeTerminalPresenter(terminalWhyNot);
        if (terminal) {
          return terminal;
        }
        error += " nor use the terminal (" + terminalWhyNot + ")";
      }
      error += "; set DOTCLOUD_DISPLAY=headless to run without one";
      return nullptr;
    }
  }
  return nullptr;
}

}  // namespace

bool OpenHostDisplay(const HostSettings& settings, const std::string& programName,
                     std::string& error) {
  display.settings = settings;
  display.programName = programName;
  display.machine = Machine{};
  display.retraces = 0;
  display.frameDrawn = false;
  display.capture.reset();
  if (!settings.captureDirectory.empty()) {
    if (mkdir(settings.captureDirectory.c_str(), 0777) != 0 && errno != EEXIST) {
      error = "cannot create DOTCLOUD_CAPTURE=" + settings.captureDirectory + ": " +
              std::strerror(errno);
      return false;
    }
    display.capture.emplace(settings.captureDirectory);
  }
  display.presenter = MakePresenter(settings, error);
  if (!display.presenter) {
    return false;
  }
  pendingBreaks = 0;
  pendingTermination = 0;
  InstallSignals();
  if (settings.keyAfter == 0u) {
    display.machine.keys.Store(InjectedKeystroke);
  }
  display.open = true;
  return true;
}

void CloseHostDisplay() {
  if (!display.open) {
    return;
  }
  display.open = false;
  display.presenter->Shut();
  if (display.settings.statistics) {
    const std::string statistics = display.presenter->Statistics();
    if (!statistics.empty()) {
      std::fprintf(stderr, "%s\n", statistics.c_str());
    }
  }
}

void EndHostProgram(int exitCode) {
  CloseHostDisplay();
  std::fflush(stdout);
  std::exit(exitCode);
}

Machine& HostMachine() {
  return display.machine;
}
uint64_t HostRetraceCount() {
  return display.retraces;
}

}  // namespace host

using host::display;

void StartConsole() {
  // The host's console is always a text console, so there is no mode to leave. From here on a
  // Ctrl-Break is only noted.
  display.machine.breakHooked = true;
  if (display.settings.breakAfter == 0u) {
    display.machine.PressCtrlBreak();
  }
}

void SetVideoMode(uint8_t mode) {
  host::CaptureFinishedFrame();
  display.machine.SetMode(mode);
  display.presenter->ChangeMode(display.machine);
}

void SetGreyPalette() {
  for (int i = 0; i < host::DacEntries; ++i) {
    const auto level = static_cast<uint8_t>(i);
    display.machine.dac.WriteIndex(level);
    display.machine.dac.WriteData(level);
    display.machine.dac.WriteData(level);
    display.machine.dac.WriteData(level);
  }
}

void WaitRetrace() {
  host::CaptureFinishedFrame();
  host::TakeSignals();
  display.presenter->AwaitRetrace(display.machine);
  host::TakeSignals();
  ++display.retraces;
  display.frameDrawn = true;
  if (display.settings.keyAfter == display.retraces) {
    display.machine.keys.Store(host::InjectedKeystroke);
  }
  if (display.settings.breakAfter == display.retraces) {
    display.machine.PressCtrlBreak();
  }
}

void SetFramePixel(uint16_t offset, uint8_t colour) {
  display.machine.frame[offset] = colour;
}

bool KeyWaiting() {
  host::CaptureFinishedFrame();
  display.presenter->PollInput(display.machine);
  host::TakeSignals();
  return display.machine.keys.Waiting();
}

void FinishConsole() {
  host::CaptureFinishedFrame();
  if (!display.machine.breakNoted) {
    return;
  }
  display.machine.breakNoted = false;
  display.presenter->DiscardInput();
  while (display.machine.keys.Waiting()) {
    display.machine.keys.Take();
  }
  host::CloseHostDisplay();
  std::fputs("^C\r\n", stdout);
  host::EndHostProgram(255);
}

TimeOfDay ReadTimeOfDay() {
  if (display.settings.clock) {
    return *display.settings.clock;
  }
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  tm local{};
  localtime_r(&now.tv_sec, &local);
  return TimeOfDay{static_cast<uint8_t>(local.tm_hour), static_cast<uint8_t>(local.tm_min),
                   static_cast<uint8_t>(local.tm_sec > 59 ? 59 : local.tm_sec),
                   static_cast<uint8_t>(now.tv_nsec / 10'000'000)};
}
