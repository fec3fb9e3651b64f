#include "programs/host/host_program.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "demo/driver.h"
#include "display/host/host_display.h"
#include "display/host/program_exit.h"
#include "display/host/settings.h"
#include "display/host/standard_descriptors.h"
#include "numeric/coprocessor.h"

void RunHostProgram(const host::ProgramDescription& program, bool (*prepareArithmetic)(), int argc,
                    char** argv) {
  host::NameProgram(program.name);
  std::string error;
  if (!host::FillStandardDescriptors(error)) {
    host::FailProgram(error);
  }
  host::AnswerCommandLine(program, argc, argv);
  host::HostSettings settings;
  if (!host::CheckSettingNames(environ, error) ||
      !host::ReadHostSettings([](const char* variable) { return std::getenv(variable); }, settings,
                              error)) {
    host::FailProgram(error);
  }
  if (prepareArithmetic != nullptr && !prepareArithmetic()) {
    // The line a DOS program writes, CR LF and all, so the two builds say it alike.
    std::fputs(CoprocessorRequiredNotice, stdout);
    std::fputs("\r\n", stdout);
    host::EndProgram(CoprocessorRequiredExitCode);
  }
  if (!host::OpenHostDisplay(settings, error)) {
    host::FailProgram(error);
  }
  RunDotCloud();
  host::EndProgram(0);
}
