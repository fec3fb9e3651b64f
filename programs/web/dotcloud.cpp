// Both programs in a web page: dotcloud, or dotcloud87 with the coprocessor's steps done in
// integers (numeric/x87_model.h), as the build parameter says.
#include <string>
#include <vector>

#include "demo/driver.h"
#include "display/standin/test_controls.h"
#include "display/web/page_bridge.h"
#include "display/web/page_settings.h"
#include "display/web/web_display.h"
#include "numeric/coprocessor.h"
#include "numeric/real_steps_choice.h"

namespace {

// As dotcloud87 starts under DOS: before anything else, and with nothing of the demo after the
// notice.
void CheckPageCoprocessor(const web::PageSettings& settings) {
  if (!web::CoprocessorCounts(settings)) {
    web::WritePageConsole((std::string(CoprocessorRequiredNotice) + "\r\n").c_str());
    web::EndPageProgram(CoprocessorRequiredExitCode, web::PageEnding::NoCoprocessor);
  }
  ChooseRealSteps(RealSteps::Coprocessor);
}

}  // namespace

int main() {
  std::vector<web::PageParameter> parameters;
  web::PageSettings settings;
  std::string error;
  if (!web::ReadPageParameters({web::CountPageParameters, web::CopyPageParameter}, parameters,
                               error) ||
      !web::ReadPageSettings(parameters, settings, error)) {
    web::RefusePageParameters("dotcloud: " + error);
  }
  if (settings.build == web::PageBuild::Coprocessor) {
    CheckPageCoprocessor(settings);
  }
  web::OpenPageDisplay(!settings.unpaced);
  standin::ArmTestControls({settings.clock, settings.keyAfter, settings.breakAfter});
  RunDotCloud();
  web::EndPageProgram(0, web::PageEnding::Key);
}
