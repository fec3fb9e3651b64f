#include "display/host/presenters/terminal_signals.h"

namespace host {
namespace {

volatile std::sig_atomic_t stopAsked = 0;
volatile std::sig_atomic_t continued = 0;

void OnStop(int) {
  stopAsked = 1;
}
void OnContinue(int) {
  continued = 1;
}

}  // namespace

void TerminalSignals::Install() {
  struct sigaction action {};
  sigemptyset(&action.sa_mask);
  action.sa_handler = OnStop;
  Install(SIGTSTP, action);
  action.sa_handler = OnContinue;
  Install(SIGCONT, action);
  stopAsked = 0;
  continued = 0;
}

void TerminalSignals::Install(int signal, const struct sigaction& action) {
  SavedAction saved{signal, {}};
  sigaction(signal, &action, &saved.action);
  savedActions_.push_back(saved);
}

void TerminalSignals::Restore() {
  for (const SavedAction& saved : savedActions_) {
    sigaction(saved.signal, &saved.action, nullptr);
  }
  savedActions_.clear();
}

bool TerminalSignals::TakeStopAsked() {
  if (stopAsked == 0) {
    return false;
  }
  stopAsked = 0;
  return true;
}

bool TerminalSignals::TakeContinued() {
  if (continued == 0) {
    return false;
  }
  continued = 0;
  return true;
}

void TerminalSignals::StopForReal() {
  struct sigaction standard {};
  sigemptyset(&standard.sa_mask);
  standard.sa_handler = SIG_DFL;
  struct sigaction ours {};
  sigaction(SIGTSTP, &standard, &ours);
  raise(SIGTSTP);
  sigaction(SIGTSTP, &ours, nullptr);
  continued = 0;
}

}  // namespace host
