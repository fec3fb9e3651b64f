// display.h on a host: the demo's calls act on the stand-in machine, a presenter shows it, and
// the test controls watch as display_observer.h says.
#include "display/host/host_display.h"

#include <unistd.h>

#include <cstdio>
#include <ctime>
#include <memory>

#include "display/display.h"
#include "display/display_observer.h"
#include "display/host/presenters/presenter.h"
#include "display/host/process_signals.h"
#include "display/host/program_exit.h"
#include "display/host/test_controls.h"

namespace host {
namespace {

struct HostDisplay {
  HostSettings settings;
  Machine machine;
  std::unique_ptr<Presenter> presenter;
  uint64_t retraces = 0;
  bool open = false;
};

// Never destroyed: a library that ends the process from inside itself, as Xlib does when the
// X server goes away, must not find the window torn down under it by a destructor at exit.
HostDisplay& display = *new HostDisplay;

void TakeSignals() {
  if (const int signal = EndingSignal(); signal != 0) {
    EndProgram(128 + signal);
  }
  for (int breaks = TakeBreakSignals(); breaks > 0; --breaks) {
    display.machine.PressCtrlBreak();
  }
}

std::unique_ptr<Presenter> MakePresenter(const HostSettings& settings, std::string& error) {
  switch (settings.presenter) {
    case PresenterKind::Headless:
      return MakeHeadlessPresenter(settings.pacedHeadless);
    case PresenterKind::Window: {
      std::string whyNot;
      auto window = MakeWindowPresenter(ProgramName(), settings.scaling, whyNot);
      if (!window) {
        error = whyNot;
      }
      return window;
    }
    case PresenterKind::Terminal: {
      std::string whyNot;
      auto terminal = MakeTerminalPresenter(settings.terminal, whyNot);
      if (!terminal) {
        error = "cannot show the dots in the terminal (" + whyNot + ")";
      }
      return terminal;
    }
    case PresenterKind::Automatic: {
      std::string whyNot;
      auto window = MakeWindowPresenter(ProgramName(), settings.scaling, whyNot);
      if (window) {
        return window;
      }
      error = whyNot;
      // Over SSH or on a console the terminal is the screen there is.
      if (isatty(STDOUT_FILENO) != 0) {
        std::string terminalWhyNot;
        auto terminal = MakeTerminalPresenter(settings.terminal, terminalWhyNot);
        if (terminal) {
          return terminal;
        }
        error += " nor use the terminal (" + terminalWhyNot + ")";
      }
      // A headless run alone shows nothing; what is worth running without a screen is a
      // recording.
      error +=
          "; set DOTCLOUD_DISPLAY=headless DOTCLOUD_CAPTURE=FOLDER DOTCLOUD_KEY_AFTER=720 to "
          "record one turn as PNG frames";
      if (isatty(STDOUT_FILENO) == 0) {
        error += ", or run it in a terminal";
      }
      return nullptr;
    }
  }
  return nullptr;
}

}  // namespace

bool OpenHostDisplay(const HostSettings& settings, std::string& error) {
  display.settings = settings;
  display.machine = Machine{};
  display.retraces = 0;
  if (!ArmTestControls(settings, error)) {
    return false;
  }
  // Before the terminal or the window is taken, so that no signal finds it taken with no
  // handler to give it back.
  CatchProcessSignals();
  display.presenter = MakePresenter(settings, error);
  if (!display.presenter) {
    return false;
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

void ShutHostDisplay() {
  if (!display.open) {
    return;
  }
  display.open = false;
  display.presenter->Shut();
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
  ObserveConsoleStart();
}

void SetVideoMode(uint8_t mode) {
  ObserveDisplayCall();
  display.machine.SetMode(mode);
  display.presenter->ChangeMode(display.machine);
}

void SetGreyPalette() {
  display.machine.WriteGreyPalette();
}

void WaitRetrace() {
  ObserveDisplayCall();
  host::TakeSignals();
  display.presenter->AwaitRetrace(display.machine);
  host::TakeSignals();
  ++display.retraces;
  ObserveRetrace();
}

void SetFramePixel(uint16_t offset, uint8_t colour) {
  display.machine.frame[offset] = colour;
}

bool KeyWaiting() {
  ObserveDisplayCall();
  display.presenter->PollInput(display.machine);
  host::TakeSignals();
  return display.machine.keys.Waiting();
}

void FinishConsole() {
  ObserveDisplayCall();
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
  host::EndProgram(255);
}

TimeOfDay ReadTimeOfDay() {
  if (TimeOfDay fixed{}; ObserveClock(fixed)) {
    return fixed;
  }
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  tm local{};
  localtime_r(&now.tv_sec, &local);
  return TimeOfDay{static_cast<uint8_t>(local.tm_hour), static_cast<uint8_t>(local.tm_min),
                   static_cast<uint8_t>(local.tm_sec > 59 ? 59 : local.tm_sec),
                   static_cast<uint8_t>(now.tv_nsec / 10'000'000)};
}
