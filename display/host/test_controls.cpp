#include "display/host/test_controls.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <optional>

#include "display/display_observer.h"
#include "display/host/capture.h"
#include "display/host/host_display.h"
#include "display/host/program_exit.h"
#include "display/standin/quoted_value.h"

namespace host {
namespace {

struct TestControls {
  MachineControls machine;
  std::optional<FrameCapture> capture;
  bool captureBounded = false;  // DOTCLOUD_CAPTURE_FRAMES set, so reaching it is no surprise
  bool frameDrawn = false;      // a retrace has passed since the last capture
};

// Never destroyed, like the display it watches.
TestControls& controls = *new TestControls;

}  // namespace

bool ArmTestControls(const HostSettings& settings, std::string& error) {
  controls.machine = {settings.clock, settings.keyAfter, settings.breakAfter};
  controls.frameDrawn = false;
  controls.capture.reset();
  controls.captureBounded = settings.captureFrames.has_value();
  if (!settings.captureDirectory.empty()) {
    if (mkdir(settings.captureDirectory.c_str(), 0777) != 0 && errno != EEXIST) {
      error = "cannot create DOTCLOUD_CAPTURE=" + QuoteValue(settings.captureDirectory) + ": " +
              std::strerror(errno);
      return false;
    }
    controls.capture.emplace(
        settings.captureDirectory,
        static_cast<uint32_t>(settings.captureFrames.value_or(FrameCapture::MostFrames)));
  }
  controls.machine.Arm(HostMachine());
  return true;
}

}  // namespace host

using host::controls;

void ObserveConsoleStart() {
  controls.machine.AtConsoleStart(host::HostMachine());
}

// The draw pass follows the retrace; whatever the demo calls next sees the finished frame.
void ObserveDisplayCall() {
  if (!controls.frameDrawn) {
    return;
  }
  controls.frameDrawn = false;
  if (controls.capture) {
    std::string error;
    if (!controls.capture->Write(host::HostMachine(), error)) {
      host::FailProgram(error);
    }
    // A full capture ends the run as a key would, before a frame goes unrecorded.
    if (controls.capture->Full()) {
      if (!controls.captureBounded) {
        host::SayOnStandardError("the capture stops at " +
                                 std::to_string(host::FrameCapture::MostFrames) +
                                 " frames, the most one holds");
      }
      controls.capture.reset();
      host::HostMachine().keys.Store(SpaceBarKeystroke);
    }
  }
}

void ObserveRetrace() {
  controls.frameDrawn = true;
  controls.machine.AtRetrace(host::HostMachine(), host::HostRetraceCount());
}

bool ObserveClock(TimeOfDay& time) {
  return controls.machine.FixedClock(time);
}
