// The demo with its real arithmetic in software Float48.
#include "demo/driver.h"
#include "display/host/host_display.h"
#include "programs/host/host_program.h"

int main() {
  const host::HostSettings settings = ReadSettingsOrExit("dotcloud");
  OpenDisplayOrExit(settings, "dotcloud");
  RunDotCloud();
  host::EndHostProgram(0);
}
