#include "display/host/program_exit.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "display/host/host_display.h"

namespace host {
namespace {

// A malformed setting, a capture that cannot be written, no display to show the demo on.
constexpr int FailureExitCode = 1;

const char* programName = nullptr;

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

void EndProgram(int exitCode) {
  CloseHostDisplay();
  std::fflush(stdout);
  std::exit(exitCode);
}

void FailProgram(const std::string& why) {
  ShutHostDisplay();
  SayOnStandardError(why);
  EndProgram(FailureExitCode);
}

}  // namespace host
