// Encoding capture frames as PNG: the capture's own encoder beside libpng at its defaults, on
// frames of one whole turn of the cloud. Each reports the mean size of a file as "bytes".
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "demo/driver.h"
#include "display/display.h"
#include "display/host/capture.h"

namespace {

// Every tenth frame of one turn (720 frames) from a fixed clock.
constexpr uint64_t TurnFrames = 720;
constexpr uint64_t FrameStep = 10;

host::Machine Shown;
uint64_t Retraces = 0;
std::vector<host::Machine> Frames;

const std::vector<host::Machine>& TurnOfFrames() {
  if (Frames.empty()) {
    RunDotCloud();
  }
  return Frames;
}

// Encodes every frame in turn and reports the mean size of a file.
void EncodeFrames(benchmark::State& state, host::PngEncoder::Compression compression) {
  const auto& frames = TurnOfFrames();
  size_t next = 0, bytes = 0, files = 0;
  host::PngEncoder encoder;
  std::string error;
  for (auto _ : state) {
    if (!encoder.Encode(frames[next], error, host::PngEncoder::PixelShape::Unstated, compression)) {
      state.SkipWithError(error.c_str());
      return;
    }
    bytes += encoder.Bytes().size();
    ++files;
    next = (next + 1) % frames.size();
  }
  state.counters["bytes"] = static_cast<double>(bytes) / static_cast<double>(files);
}

// libpng left at its defaults, as the capture was first written.
void EncodeWithLibpngDefaults(benchmark::State& state) {
  EncodeFrames(state, host::PngEncoder::Compression::LibpngDefaults);
}

void EncodeAsCaptured(benchmark::State& state) {
  EncodeFrames(state, host::PngEncoder::Compression::Captured);
}

BENCHMARK(EncodeWithLibpngDefaults)->Unit(benchmark::kMicrosecond);
BENCHMARK(EncodeAsCaptured)->Unit(benchmark::kMicrosecond);

}  // namespace

// The display as the machine in memory; each finished frame is kept when it is one of those
// measured.
void StartConsole() {}
void SetVideoMode(uint8_t mode) {
  Shown.SetMode(mode);
}
void SetGreyPalette() {
  for (int i = 0; i < DacEntries; ++i) {
    const auto level = static_cast<uint8_t>(i);
    Shown.dac.Load(i, level, level, level);
  }
}
void WaitRetrace() {
  if (Retraces > 0 && Retraces % FrameStep == 0) {
    Frames.push_back(Shown);
  }
  ++Retraces;
}
void SetFramePixel(uint16_t offset, uint8_t colour) {
  Shown.frame[offset] = colour;
}
bool KeyWaiting() {
  return Retraces > TurnFrames;
}
void FinishConsole() {}
TimeOfDay ReadTimeOfDay() {
  return TimeOfDay{12, 34, 56, 78};
}
