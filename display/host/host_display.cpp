// The stand-in PC on Linux: a presenter shows it, the process's signals reach it as a Ctrl-Break
// or an end, the capture keeps its finished frames.
#include "display/host/host_display.h"

#include <cstdio>
#include <ctime>
#include <memory>

#include "display/host/presenters/presenter_table.h"
#include "display/host/process_signals.h"
#include "display/host/program_exit.h"
#include "display/host/test_controls.h"
#include "display/standin/port.h"
#include "display/standin/standin_display.h"

namespace host {
namespace {

struct HostDisplay {
  HostSettings settings;
  std::unique_ptr<Presenter> presenter;
  bool paced = true;
  bool open = false;
};

// Never destroyed, like the stand-in it serves.
HostDisplay& display = *new HostDisplay;

void TakeSignals(standin::Machine& machine) {
  if (const int signal = EndingSignal(); signal != 0) {
    if (display.presenter->EndsBySignal(signal)) {
      EndProgramBySignal(signal);
    }
    EndProgram(128 + signal);
  }
  for (int breaks = TakeBreakSignals(); breaks > 0; --breaks) {
    machine.PressCtrlBreak();
  }
}

void ShutPresenter() {
  display.open = false;
  display.presenter->Shut();
}

}  // namespace

bool OpenHostDisplay(const HostSettings& settings, std::string& error) {
  display.settings = settings;
  GiveBackOnEnding(CloseHostDisplay, ShutHostDisplay);
  standin::ResetStandIn();
  if (!ArmTestControls(settings, error)) {
    return false;
  }
  // Before the terminal or the window is taken, so that no signal finds it taken with no
  // handler to give it back.
  CatchProcessSignals();
  display.presenter = OpenPresenter(settings, error);
  if (!display.presenter) {
    return false;
  }
  display.paced = display.presenter->Paced();
  display.open = true;
  standin::StartStandIn(display.paced);
  return true;
}

void CloseHostDisplay() {
  FinishCapture();
  if (!display.open) {
    return;
  }
  ShutPresenter();
  if (display.settings.statistics && display.paced) {
    std::fprintf(stderr, "%s%s\n", standin::Pacing().Summary().c_str(),
                 display.presenter->Statistics().c_str());
  }
}

void ShutHostDisplay() {
  if (display.open) {
    ShutPresenter();
  }
}

}  // namespace host

// What the stand-in asks of Linux (port.h), through the presenter the settings chose.
namespace standin {

void ChangeShownMode(const Machine& machine) {
  host::display.presenter->ChangeShownMode(machine);
}
void FinishFrame(Machine& machine) {
  host::CaptureFinishedFrame(machine);
}
void ShowFrame(const Machine& machine, int64_t dueNanos) {
  host::TakeSignals(StandInMachine());
  host::display.presenter->ShowFrame(machine, dueNanos);
}
bool InputWhileWaiting() {
  return host::display.presenter->InputWhileWaiting();
}
bool WaitEndsOnInput() {
  return host::display.presenter->WaitEndsOnInput();
}
void WaitUntil(int64_t nanos) {
  host::display.presenter->WaitUntil(nanos);
}
void PollInput(Machine& machine) {
  host::display.presenter->PollInput(machine);
  host::TakeSignals(machine);
}
void DiscardInput() {
  host::display.presenter->DiscardInput();
}
void NoteRetrace(int64_t, int64_t) {}

TimeOfDay ReadLocalTime() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  tm local{};
  localtime_r(&now.tv_sec, &local);
  return TimeOfDay{static_cast<uint8_t>(local.tm_hour), static_cast<uint8_t>(local.tm_min),
                   static_cast<uint8_t>(local.tm_sec > 59 ? 59 : local.tm_sec),
                   static_cast<uint8_t>(now.tv_nsec / 10'000'000)};
}

void EndRun(int exitCode, const char* consoleText) {
  host::CloseHostDisplay();
  std::fputs(consoleText, stdout);
  host::EndProgram(exitCode);
}

}  // namespace standin
