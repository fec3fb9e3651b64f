// One frame's work, as the loop does it after each retrace: load and step the angles, project
// the next page, erase the page last drawn, draw the new one; and the start-up's table. Built
// once per arithmetic.
#include <benchmark/benchmark.h>

#include <array>

#include "demo/angles.h"
#include "demo/cloud.h"
#include "demo/frame_lists.h"
#include "demo/projection.h"
#include "demo/trig_table.h"
#include "display/display.h"

namespace {

std::array<uint8_t, 65536> Frame;

void PrepareCloud() {
  BuildTrigTable();
  MakeDots(DotCapacity - 1);
  AngleZ = AngleY = AngleX = 0;
}

void ProjectPageAlone(benchmark::State& state) {
  PrepareCloud();
  const auto last = static_cast<int16_t>(state.range(0) - 1);
  int16_t page = 0;
  for (auto _ : state) {
    LoadAngles();
    AdvanceAngles();
    ProjectPage(last, page);
    page = static_cast<int16_t>(1 - page);
  }
  benchmark::DoNotOptimize(FrameOffset);
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

void WholeFrame(benchmark::State& state) {
  PrepareCloud();
  const auto last = static_cast<int16_t>(state.range(0) - 1);
  int16_t page = 0;
  for (auto _ : state) {
    LoadAngles();
    AdvanceAngles();
    ProjectPage(last, page);
    ErasePage(last, static_cast<int16_t>(1 - page));
    DrawPage(last, page);
    page = static_cast<int16_t>(1 - page);
  }
  benchmark::DoNotOptimize(Frame);
}

// The start-up's sine and cosine table.
void BuildWholeTrigTable(benchmark::State& state) {
  for (auto _ : state) {
    BuildTrigTable();
    benchmark::DoNotOptimize(TrigTable);
  }
}

BENCHMARK(BuildWholeTrigTable)->Unit(benchmark::kMicrosecond);
BENCHMARK(ProjectPageAlone)->Arg(101)->Arg(1000)->Unit(benchmark::kMicrosecond);
BENCHMARK(WholeFrame)->Arg(101)->Arg(1000)->Unit(benchmark::kMicrosecond);

}  // namespace

// The display as a bare frame in memory: the benchmark measures the demo, not a presenter.
void StartConsole() {}
void SetVideoMode(uint8_t) {}
void SetGreyPalette() {}
void WaitRetrace() {}
void SetFramePixel(uint16_t offset, uint8_t colour) {
  Frame[offset] = colour;
}
bool KeyWaiting() {
  return false;
}
void FinishConsole() {}
TimeOfDay ReadTimeOfDay() {
  return TimeOfDay{12, 34, 56, 78};
}
