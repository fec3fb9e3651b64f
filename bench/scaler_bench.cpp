// The window's sharp scaling on the processor, on consecutive frames of the cloud from a fixed
// clock, into a 960x720 picture as the window first opens on a 1280x1024 screen: each frame's
// changed picture pixels found and written. Reports the mean rectangles and pixels written a frame.
#include <benchmark/benchmark.h>

#include <vector>

#include "bench/recorded_frames.h"
#include "display/standin/sharp_scaler.h"

namespace {

constexpr uint64_t Measured = 240;

void ScaleChangedParts(benchmark::State& state) {
  const auto& frames = bench::RecordedFrames(Measured, 1);
  const standin::Colours colours = standin::ColoursOf(frames[0].dac);
  const standin::Size picture{static_cast<int>(state.range(0)), static_cast<int>(state.range(1))};
  std::vector<uint32_t> pixels(static_cast<size_t>(picture.width) *
                               static_cast<size_t>(picture.height));
  standin::SharpScaler scaler;
  scaler.Layout(picture);
  scaler.Scale(frames[0].frame.data(), colours, pixels.data(), picture.width);
  size_t next = 1, rects = 0, area = 0, count = 0;
  for (auto _ : state) {
    const auto written =
        scaler.Scale(frames[next].frame.data(), colours, pixels.data(), picture.width);
    rects += written.size();
    for (const standin::Rect& part : written) {
      area += static_cast<size_t>(part.width) * static_cast<size_t>(part.height);
    }
    ++count;
    // Back to the first frame goes through one that holds everything that changed in between.
    next = next + 1 < frames.size() ? next + 1 : 0;
  }
  benchmark::DoNotOptimize(pixels.data());
  state.counters["rects"] = static_cast<double>(rects) / static_cast<double>(count);
  state.counters["pixels"] = static_cast<double>(area) / static_cast<double>(count);
}
BENCHMARK(ScaleChangedParts)->Args({960, 720})->Args({1440, 1080});

}  // namespace
