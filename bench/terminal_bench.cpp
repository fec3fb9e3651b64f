// One frame for the terminal, on consecutive frames of the cloud from a fixed clock: the cells
// in each style at scale 2 (a 164x54 terminal), and the exact picture through kitty and sixel.
// Beside our sixel encoder, libsixel encoding the same picture with the same palette given, as
// the library would be used in its place. Each reports the mean bytes sent a frame as "bytes".
#include <benchmark/benchmark.h>
#include <sixel.h>

#include <string>
#include <vector>

#include "bench/recorded_frames.h"
#include "display/host/presenters/terminal_cells.h"
#include "display/host/presenters/terminal_graphics.h"

namespace {

constexpr uint64_t Measured = 240;

const std::vector<standin::Machine>& ConsecutiveFrames() {
  return bench::RecordedFrames(Measured, 1);
}

void SendCells(benchmark::State& state) {
  const host::CellStyle style{static_cast<host::ColourDepth>(state.range(0)),
                              static_cast<host::Charset>(state.range(1))};
  const auto& frames = ConsecutiveFrames();
  const standin::Colours colours = standin::ColoursOf(frames[0].dac);
  const host::TerminalPicture layout = *host::FitCells(164, 54);
  host::CellScreen screen;
  screen.Forget(layout, style);
  std::vector<host::Cell> cells;
  std::string out;
  size_t next = 0, bytes = 0, count = 0;
  for (auto _ : state) {
    out.clear();
    host::MapFrame(frames[next].frame.data(), colours, layout.scale, style, cells);
    screen.Update(cells, out);
    bytes += out.size();
    ++count;
    next = (next + 1) % frames.size();
  }
  state.counters["bytes"] = static_cast<double>(bytes) / static_cast<double>(count);
}

void SendGraphics(benchmark::State& state) {
  const auto protocol = static_cast<host::Graphics>(state.range(0));
  const auto& frames = ConsecutiveFrames();
  const standin::Colours colours = standin::ColoursOf(frames[0].dac);
  host::GraphicsScreen screen(protocol);
  screen.Forget(host::TerminalPicture{static_cast<int>(state.range(1)), {}});
  std::string out;
  size_t next = 0, bytes = 0, count = 0;
  for (auto _ : state) {
    out.clear();
    screen.Update(frames[next].frame.data(), colours, out);
    bytes += out.size();
    ++count;
    next = (next + 1) % frames.size();
  }
  state.counters["bytes"] = static_cast<double>(bytes) / static_cast<double>(count);
}

int CountBytes(char*, int size, void* priv) {
  *static_cast<size_t*>(priv) += static_cast<size_t>(size);
  return 0;
}

void EncodeWithLibsixel(benchmark::State& state) {
  const int scale = static_cast<int>(state.range(0));
  const auto& frames = ConsecutiveFrames();
  const standin::Colours colours = standin::ColoursOf(frames[0].dac);
  std::vector<unsigned char> palette(3 * DacEntries);
  for (int i = 0; i < DacEntries; ++i) {
    palette[3 * i] = standin::RedOf(colours[i]);
    palette[3 * i + 1] = standin::GreenOf(colours[i]);
    palette[3 * i + 2] = standin::BlueOf(colours[i]);
  }
  size_t bytes = 0, count = 0;
  sixel_output_t* output = nullptr;
  sixel_dither_t* dither = nullptr;
  if (SIXEL_FAILED(sixel_output_new(&output, CountBytes, &bytes, nullptr)) ||
      SIXEL_FAILED(sixel_dither_new(&dither, DacEntries, nullptr))) {
    state.SkipWithError("libsixel would not start");
    return;
  }
  sixel_dither_set_palette(dither, palette.data());
  sixel_dither_set_pixelformat(dither, SIXEL_PIXELFORMAT_PAL8);
  const int width = FrameWidth * scale;
  const int height = FrameHeight * scale;
  std::vector<unsigned char> pixels(static_cast<size_t>(width) * height);
  size_t next = 0;
  for (auto _ : state) {
    const uint8_t* frame = frames[next].frame.data();
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) {
        pixels[static_cast<size_t>(y) * width + x] = frame[(y / scale) * FrameWidth + x / scale];
      }
    }
    sixel_encode(pixels.data(), width, height, 8, dither, output);
    ++count;
    next = (next + 1) % frames.size();
  }
  state.counters["bytes"] = static_cast<double>(bytes) / static_cast<double>(count);
  sixel_dither_unref(dither);
  sixel_output_unref(output);
}

BENCHMARK(SendCells)
    ->ArgNames({"depth", "charset"})
    ->Args({static_cast<int>(host::ColourDepth::Direct), static_cast<int>(host::Charset::Utf8)})
    ->Args({static_cast<int>(host::ColourDepth::Colours256), static_cast<int>(host::Charset::Utf8)})
    ->Args({static_cast<int>(host::ColourDepth::Colours16), static_cast<int>(host::Charset::Utf8)})
    ->Args({static_cast<int>(host::ColourDepth::Direct), static_cast<int>(host::Charset::Ascii)})
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(SendGraphics)
    ->ArgNames({"protocol", "scale"})
    ->Args({static_cast<int>(host::Graphics::Kitty), 4})
    ->Args({static_cast<int>(host::Graphics::Sixel), 3})
    ->Args({static_cast<int>(host::Graphics::Sixel), 5})
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(EncodeWithLibsixel)->ArgName("scale")->Arg(3)->Arg(5)->Unit(benchmark::kMicrosecond);

}  // namespace
