#include "programs/host/host_program.h"

#include <cstdlib>
#include <string>

#include "demo/driver.h"
#include "display/host/host_display.h"
#include "display/host/program_exit.h"
#include "display/host/settings.h"

void RunHostProgram(const char* name, void (*checkBeforeStart)()) {
  host::NameProgram(name);
  host::HostSettings settings;
  std::string error;
  if (!host::ReadHostSettings([](const char* variable) { return std::getenv(variable); }, settings,
                              error)) {
    host::FailProgram(error);
  }
  if (checkBeforeStart != nullptr) {
    checkBeforeStart();
  }
  if (!host::OpenHostDisplay(settings, error)) {
    host::FailProgram(error);
  }
  RunDotCloud();
  host::EndProgram(0);
}
