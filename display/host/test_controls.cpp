#include "display/host/test_controls.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <optional>

#include "display/host/capture.h"
#include "display/host/program_exit.h"
#include "display/standin/quoted_value.h"
#include "display/standin/test_controls.h"

namespace host {
namespace {

struct Capture {
  std::optional<FrameCapture> frames;
  bool bounded = false;  // DOTCLOUD_CAPTURE_FRAMES set, so reaching it is no surprise
};

// Never destroyed, like the display it watches.
Capture& capture = *new Capture;

}  // namespace

bool ArmTestControls(const HostSettings& settings, std::string& error) {
  capture.frames.reset();
  capture.bounded = settings.captureFrames.has_value();
  if (!settings.captureDirectory.empty()) {
    if (mkdir(settings.captureDirectory.c_str(), 0777) != 0 && errno != EEXIST) {
      error = "cannot create DOTCLOUD_CAPTURE=" + standin::QuoteValue(settings.captureDirectory) +
              ": " + std::strerror(errno);
      return false;
    }
    capture.frames.emplace(
        settings.captureDirectory,
        static_cast<uint32_t>(settings.captureFrames.value_or(FrameCapture::MostFrames)));
  }
  standin::ArmTestControls({settings.clock, settings.keyAfter, settings.breakAfter});
  return true;
}

void CaptureFinishedFrame(standin::Machine& machine) {
  if (!capture.frames) {
    return;
  }
  std::string error;
  if (!capture.frames->Write(machine, error)) {
    FailProgram(error);
  }
  if (capture.frames->Full()) {
    if (!capture.bounded) {
      SayOnStandardError("the capture stops at " + std::to_string(FrameCapture::MostFrames) +
                         " frames, the most one holds");
    }
    capture.frames.reset();
    machine.keys.Store(SpaceBarKeystroke);
  }
}

}  // namespace host
