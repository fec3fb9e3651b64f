// The demo with its real arithmetic on the x87 coprocessor.
#include "demo/driver.h"
#include "display/host/host_display.h"
#include "numeric/coprocessor.h"
#include "programs/host/host_program.h"

int main() {
  const host::HostSettings settings = ReadSettingsOrExit("dotcloud87");
  CheckCoprocessor();
  OpenDisplayOrExit(settings, "dotcloud87");
  RunDotCloud();
  host::EndHostProgram(0);
}
