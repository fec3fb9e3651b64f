#include "display/host/test_controls.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <optional>

#include "display/host/animated_png.h"
#include "display/host/capture.h"
#include "display/host/capture_target.h"
#include "display/host/program_exit.h"
#include "display/standin/quoted_value.h"
#include "display/standin/test_controls.h"

namespace host {
namespace {

struct Capture {
  std::optional<FrameCapture> frames;
  std::optional<AnimatedPngCapture> animation;
  bool bounded = false;          // DOTCLOUD_CAPTURE_FRAMES set, so reaching it is no surprise
  bool abandonedAtExit = false;  // an unfinished animation's temporary goes at exit
};

// Never destroyed, like the display it watches.
Capture& capture = *new Capture;

// Every way out ends in exit, where an animation that was not finished leaves no temporary.
void AbandonAnimation() {
  if (capture.animation) {
    capture.animation->Abandon();
  }
}

void FinishAnimation() {
  std::string error;
  if (capture.animation && !capture.animation->Finish(error)) {
    capture.animation.reset();
    FailProgram(error);
  }
  capture.animation.reset();
}

uint32_t Written() {
  return capture.frames ? capture.frames->Written() : capture.animation->Written();
}

}  // namespace

bool ArmTestControls(const HostSettings& settings, std::string& error) {
  capture.frames.reset();
  capture.animation.reset();
  capture.bounded = settings.captureFrames.has_value();
  const auto limit =
      static_cast<uint32_t>(settings.captureFrames.value_or(FrameCapture::MostFrames));
  if (NamesAnimatedPng(settings.captureDirectory)) {
    if (!capture.abandonedAtExit) {
      capture.abandonedAtExit = std::atexit(AbandonAnimation) == 0;
    }
    capture.animation.emplace(settings.captureDirectory, limit,
                              AnimatedPngCapture::Temporary::UnnamedWhereOffered,
                              settings.captureSize);
  } else if (!settings.captureDirectory.empty()) {
    if (mkdir(settings.captureDirectory.c_str(), 0777) != 0 && errno != EEXIST) {
      error = "cannot create DOTCLOUD_CAPTURE=" + standin::QuoteValue(settings.captureDirectory) +
              ": " + std::strerror(errno);
      return false;
    }
    capture.frames.emplace(settings.captureDirectory, limit, settings.captureSize);
  }
  standin::ArmTestControls({settings.clock, settings.keyAfter, settings.breakAfter});
  return true;
}

void CaptureFinishedFrame(standin::Machine& machine) {
  if (!capture.frames && !capture.animation) {
    return;
  }
  std::string error;
  if (capture.frames ? !capture.frames->Write(machine, error)
                     : !capture.animation->Write(machine, error)) {
    FailProgram(error);
  }
  if (capture.frames ? capture.frames->Full() : capture.animation->Full()) {
    if (!capture.bounded) {
      SayOnStandardError("the capture stops at " + std::to_string(Written()) +
                         " frames, the most one holds");
    }
    capture.frames.reset();
    FinishAnimation();
    machine.keys.Store(SpaceBarKeystroke);
  }
}

void FinishCapture() {
  FinishAnimation();
}

}  // namespace host
