// Encoding capture frames as PNG: the capture's own encoder beside libpng at its defaults, on
// frames of one whole turn of the cloud. Each reports the mean size of a file as "bytes".
#include <benchmark/benchmark.h>
#include <png.h>

#include <csetjmp>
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

void AppendBytes(png_structp png, png_bytep data, size_t length) {
  auto* bytes = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
  bytes->insert(bytes->end(), data, data + length);
}

void FlushNothing(png_structp) {}

// libpng left at its defaults, as the capture was first written: a fresh writer per frame.
bool EncodeWithDefaults(const host::Machine& machine, std::vector<uint8_t>& bytes) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  png_color palette[DacEntries];
  png_bytep rows[FrameHeight];
  if (setjmp(png_jmpbuf(png)) != 0) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_set_write_fn(png, &bytes, AppendBytes, FlushNothing);
  png_set_IHDR(png, info, FrameWidth, FrameHeight, 8, PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  const host::Colours colours = host::ColoursOf(machine.dac);
  for (int i = 0; i < DacEntries; ++i) {
    palette[i] =
        png_color{host::RedOf(colours[i]), host::GreenOf(colours[i]), host::BlueOf(colours[i])};
  }
  png_set_PLTE(png, info, palette, DacEntries);
  for (int y = 0; y < FrameHeight; ++y) {
    rows[y] = const_cast<png_bytep>(machine.frame.data() + y * FrameWidth);
  }
  png_set_rows(png, info, rows);
  png_write_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

void EncodeWithLibpngDefaults(benchmark::State& state) {
  const auto& frames = TurnOfFrames();
  size_t next = 0, bytes = 0, files = 0;
  std::vector<uint8_t> file;
  for (auto _ : state) {
    file.clear();
    if (!EncodeWithDefaults(frames[next], file)) {
      state.SkipWithError("libpng failed");
      return;
    }
    bytes += file.size();
    ++files;
    next = (next + 1) % frames.size();
  }
  state.counters["bytes"] = static_cast<double>(bytes) / static_cast<double>(files);
}

void EncodeAsCaptured(benchmark::State& state) {
  const auto& frames = TurnOfFrames();
  size_t next = 0, bytes = 0, files = 0;
  host::PngEncoder encoder;
  std::string error;
  for (auto _ : state) {
    if (!encoder.Encode(frames[next], error)) {
      state.SkipWithError(error.c_str());
      return;
    }
    bytes += encoder.Bytes().size();
    ++files;
    next = (next + 1) % frames.size();
  }
  state.counters["bytes"] = static_cast<double>(bytes) / static_cast<double>(files);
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
