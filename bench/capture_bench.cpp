// Encoding capture frames as PNG: the capture's own encoder beside libpng at its defaults, on
// frames of one whole turn of the cloud. Each reports the mean size of a file as "bytes".
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "bench/recorded_frames.h"
#include "display/host/capture.h"

namespace {

// Every tenth frame of one turn (720 frames) from a fixed clock.
constexpr uint64_t TurnFrames = 720;
constexpr uint64_t FrameStep = 10;

const std::vector<standin::Machine>& TurnOfFrames() {
  return bench::RecordedFrames(TurnFrames, FrameStep);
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
