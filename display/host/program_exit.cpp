#include "display/host/program_exit.h"

#include <signal.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>

namespace host {
namespace {

// A malformed setting, a capture that cannot be written, no display to show the demo on.
constexpr int FailureExitCode = 1;

const char* programName = nullptr;
void (*closeDisplay)() = nullptr;
void (*shutDisplay)() = nullptr;

}  // namespace

void NameProgram(const char* name) {
  programName = name;
}

const char* ProgramName() {
  return programName != nullptr ? programName : program_invocation_short_name;
}

void SayOnStandardError(const std::string& text) {
  std::fprintf(stderr, "%s: %s\n", ProgramName(), text.c_str());
}

void GiveBackOnEnding(void (*close)(), void (*shut)()) {
  closeDisplay = close;
  shutDisplay = shut;
}

void EndProgram(int exitCode) {
  if (closeDisplay != nullptr) {
    closeDisplay();
  }
  std::fflush(stdout);
  std::exit(exitCode);
}

void EndProgramBySignal(int signal) {
  if (closeDisplay != nullptr) {
    closeDisplay();
  }
  std::fflush(stdout);
  std::signal(signal, SIG_DFL);
  sigset_t only;
  sigemptyset(&only);
  sigaddset(&only, signal);
  sigprocmask(SIG_UNBLOCK, &only, nullptr);
  std::raise(signal);
  // Only where the signal cannot end a process: the code a shell gives for it.
  std::_Exit(128 + signal);
}

void FailProgram(const std::string& why) {
  if (shutDisplay != nullptr) {
    shutDisplay();
  }
  SayOnStandardError(why);
  EndProgram(FailureExitCode);
}

}  // namespace host
