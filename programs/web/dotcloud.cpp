// The Float48 demo in a web page.
#include <string>
#include <vector>

#include "demo/driver.h"
#include "display/standin/test_controls.h"
#include "display/web/web_display.h"

int main() {
  std::vector<web::PageParameter> parameters;
  web::PageSettings settings;
  std::string error;
  if (!web::ReadPageParameters(parameters, error) ||
      !web::ReadPageSettings(parameters, settings, error)) {
    web::RefusePageParameters("dotcloud: " + error);
  }
  web::OpenPageDisplay(!settings.unpaced);
  standin::ArmTestControls({settings.clock, settings.keyAfter, settings.breakAfter});
  RunDotCloud();
  web::EndPageProgram(0);
}
