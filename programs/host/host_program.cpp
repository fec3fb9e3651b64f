#include "programs/host/host_program.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "display/host/host_display.h"

host::HostSettings ReadSettingsOrExit(const char* programName) {
  host::HostSettings settings;
  std::string error;
  if (!host::ReadHostSettings([](const char* name) { return std::getenv(name); }, settings,
                              error)) {
    std::fprintf(stderr, "%s: %s\n", programName, error.c_str());
    std::exit(1);
  }
  return settings;
}

void OpenDisplayOrExit(const host::HostSettings& settings, const char* programName) {
  std::string error;
  if (!host::OpenHostDisplay(settings, programName, error)) {
    std::fprintf(stderr, "%s: %s\n", programName, error.c_str());
    std::exit(1);
  }
}
