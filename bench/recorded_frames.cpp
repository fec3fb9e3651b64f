#include "bench/recorded_frames.h"

#include "demo/driver.h"
#include "display/display.h"

namespace {

standin::Machine Shown;
uint64_t Retraces = 0;
uint64_t Wanted = 0;
uint64_t Step = 1;
std::vector<standin::Machine> Frames;

}  // namespace

namespace bench {

const std::vector<standin::Machine>& RecordedFrames(uint64_t count, uint64_t step) {
  if (Frames.empty()) {
    Wanted = count;
    Step = step;
    RunDotCloud();
  }
  return Frames;
}

}  // namespace bench

// The display as the machine in memory; a frame is kept as its retrace begins.
void StartConsole() {}
void SetVideoMode(uint8_t mode) {
  Shown.SetMode(mode);
}
void SetGreyPalette() {
  Shown.WriteGreyPalette();
}
void WaitRetrace() {
  if (Retraces > 0 && Retraces % Step == 0) {
    Frames.push_back(Shown);
  }
  ++Retraces;
}
void SetFramePixel(uint16_t offset, uint8_t colour) {
  Shown.frame[offset] = colour;
}
bool KeyWaiting() {
  return Retraces > Wanted;
}
void FinishConsole() {}
TimeOfDay ReadTimeOfDay() {
  return TimeOfDay{12, 34, 56, 78};
}
