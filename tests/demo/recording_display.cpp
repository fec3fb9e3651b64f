#include "tests/demo/recording_display.h"

RecordingDisplay Recorder;

void ResetRecorder() {
  Recorder = RecordingDisplay{};
}

std::vector<DisplayCall> CallsOtherThanPixels() {
  std::vector<DisplayCall> result;
  for (const DisplayCall& call : Recorder.calls) {
    if (call.name != "SetFramePixel") {
      result.push_back(call);
    }
  }
  return result;
}

void StartConsole() {
  Recorder.calls.push_back({"StartConsole"});
}

void SetVideoMode(uint8_t mode) {
  Recorder.calls.push_back({"SetVideoMode", mode});
  if (mode == VideoModeGraphics) {
    std::fill(Recorder.frame.begin(), Recorder.frame.end(), 0);
  }
}

void SetGreyPalette() {
  Recorder.calls.push_back({"SetGreyPalette"});
}

void WaitRetrace() {
  Recorder.calls.push_back({"WaitRetrace"});
}

void SetFramePixel(uint16_t offset, uint8_t colour) {
  Recorder.calls.push_back({"SetFramePixel", offset, colour});
  Recorder.frame[offset] = colour;
}

bool KeyWaiting() {
  Recorder.calls.push_back({"KeyWaiting"});
  return Recorder.keyTests++ >= Recorder.keyTestsBeforeKey;
}

void FinishConsole() {
  Recorder.calls.push_back({"FinishConsole"});
  ++Recorder.finishes;
}

TimeOfDay ReadTimeOfDay() {
  Recorder.calls.push_back({"ReadTimeOfDay"});
  return Recorder.clock;
}
