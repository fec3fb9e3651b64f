#include "display/host/program_exit.h"

#include <cerrno>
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

void FailProgram(const std::string& why) {
  if (shutDisplay != nullptr) {
    shutDisplay();
  }
  SayOnStandardError(why);
  EndProgram(FailureExitCode);
}

}  // namespace host
