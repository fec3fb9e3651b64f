// Encoding capture frames as PNG: the capture's own encoder beside libpng at its defaults, on
// frames of one whole turn of the cloud. Each reports the mean size of a file as "bytes".
// And the animated capture of that turn: the file as written, and beside it what its frames
// would take squeezed other ways, with other row filters, or stored whole.
#include <benchmark/benchmark.h>
#include <unistd.h>
#include <zlib.h>

#include <filesystem>
#include <string>
#include <vector>

#include "bench/recorded_frames.h"
#include "display/host/animated_png.h"
#include "display/host/capture.h"
#include "display/host/run_deflate.h"

namespace {

// One turn (720 frames) from a fixed clock; the PNG writers take every tenth.
constexpr uint64_t TurnFrames = 720;
constexpr size_t FrameStep = 10;

const std::vector<standin::Machine>& TurnOfFrames() {
  return bench::RecordedFrames(TurnFrames, 1);
}

// Encodes every tenth frame in turn and reports the mean size of a file.
void EncodeFrames(benchmark::State& state, host::PngEncoder::Compression compression) {
  const auto& frames = TurnOfFrames();
  size_t next = FrameStep - 1, bytes = 0, files = 0;
  host::PngEncoder encoder;
  std::string error;
  for (auto _ : state) {
    if (!encoder.Encode(frames[next], error, host::PngEncoder::PixelShape::Unstated, compression)) {
      state.SkipWithError(error.c_str());
      return;
    }
    bytes += encoder.Bytes().size();
    ++files;
    next = next + FrameStep < frames.size() ? next + FrameStep : FrameStep - 1;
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

// The animated capture of the turn, into a file in the temporary folder, as the program
// writes it; "bytes" is the file's size.
void AnimateTurn(benchmark::State& state) {
  const auto& frames = TurnOfFrames();
  const std::string path = (std::filesystem::temp_directory_path() /
                            ("dotcloud-bench-" + std::to_string(getpid()) + ".apng"))
                               .string();
  std::string error;
  for (auto _ : state) {
    host::AnimatedPngCapture capture(path, TurnFrames);
    for (size_t i = 0; i < TurnFrames; ++i) {
      if (!capture.Write(frames[i], error)) {
        state.SkipWithError(error.c_str());
        return;
      }
    }
    if (!capture.Finish(error)) {
      state.SkipWithError(error.c_str());
      return;
    }
  }
  state.counters["bytes"] = static_cast<double>(std::filesystem::file_size(path));
  std::filesystem::remove(path);
}

BENCHMARK(AnimateTurn)->Unit(benchmark::kMillisecond);

// The ways each frame's pixels could be squeezed.
enum Squeeze : int64_t { OwnRuns, ZlibRuns, ZlibLevel9, ZlibLevel1 };
// What each frame after the first stores.
enum Stored : int64_t { ChangedRectangle, WholeFrame };
// PNG's row filters, by their numbers.
enum Filter : int64_t { NoFilter, Sub, Up, Average, Paeth };

uint8_t PaethOf(int left, int up, int upLeft) {
  const int guess = left + up - upLeft;
  const int toLeft = std::abs(guess - left), toUp = std::abs(guess - up),
            toUpLeft = std::abs(guess - upLeft);
  return static_cast<uint8_t>(toLeft <= toUp && toLeft <= toUpLeft ? left
                              : toUp <= toUpLeft                   ? up
                                                                   : upLeft);
}

// The frame's rows in the area, each after its filter byte, filtered.
void FilterRows(const standin::Machine& machine, const host::FrameRectangle& area, Filter filter,
                std::vector<uint8_t>& rows) {
  rows.clear();
  for (int y = area.y; y < area.y + area.height; ++y) {
    const uint8_t* row = machine.frame.data() + y * FrameWidth + area.x;
    const uint8_t* above = y > area.y ? row - FrameWidth : nullptr;
    rows.push_back(static_cast<uint8_t>(filter));
    if (filter == NoFilter) {
      rows.insert(rows.end(), row, row + area.width);
      continue;
    }
    for (int x = 0; x < area.width; ++x) {
      const int left = x > 0 ? row[x - 1] : 0;
      const int up = above != nullptr ? above[x] : 0;
      const int upLeft = above != nullptr && x > 0 ? above[x - 1] : 0;
      const int predicted = filter == Sub       ? left
                            : filter == Up      ? up
                            : filter == Average ? (left + up) / 2
                            : filter == Paeth   ? PaethOf(left, up, upLeft)
                                                : 0;
      rows.push_back(static_cast<uint8_t>(row[x] - predicted));
    }
  }
}

// Squeezes every frame of the turn as the arguments say; "bytes" is the frames' squeezed
// pixels alone, which the file holds with 54 bytes of chunks a frame around them.
void SqueezeTurn(benchmark::State& state) {
  const auto squeeze = static_cast<Squeeze>(state.range(0));
  const auto stored = static_cast<Stored>(state.range(1));
  const auto filter = static_cast<Filter>(state.range(2));
  const auto& frames = TurnOfFrames();
  host::RunDeflater runs;
  z_stream zlib{};
  const int level = squeeze == ZlibLevel9 ? 9 : 1;
  deflateInit2(&zlib, level, Z_DEFLATED, MAX_WBITS, 8,
               squeeze == ZlibRuns ? Z_RLE : Z_DEFAULT_STRATEGY);
  std::vector<uint8_t> rows, out;
  size_t bytes = 0;
  for (auto _ : state) {
    bytes = 0;
    for (size_t i = 0; i < TurnFrames; ++i) {
      const host::FrameRectangle area = i == 0 || stored == WholeFrame
                                            ? host::FrameRectangle{0, 0, FrameWidth, FrameHeight}
                                            : host::ChangedRectangle(frames[i - 1], frames[i]);
      FilterRows(frames[i], area, filter, rows);
      out.clear();
      if (squeeze == OwnRuns) {
        runs.Squeeze(rows.data(), rows.size(), out);
        bytes += out.size();
        continue;
      }
      deflateReset(&zlib);
      out.resize(deflateBound(&zlib, rows.size()));
      zlib.next_in = rows.data();
      zlib.avail_in = static_cast<uInt>(rows.size());
      zlib.next_out = out.data();
      zlib.avail_out = static_cast<uInt>(out.size());
      deflate(&zlib, Z_FINISH);
      bytes += zlib.total_out;
    }
  }
  deflateEnd(&zlib);
  state.counters["bytes"] = static_cast<double>(bytes);
}

BENCHMARK(SqueezeTurn)
    ->ArgNames({"squeeze", "stored", "filter"})
    ->Args({OwnRuns, ChangedRectangle, NoFilter})
    ->Args({ZlibRuns, ChangedRectangle, NoFilter})
    ->Args({ZlibLevel9, ChangedRectangle, NoFilter})
    ->Args({ZlibLevel1, ChangedRectangle, NoFilter})
    ->Args({OwnRuns, ChangedRectangle, Sub})
    ->Args({OwnRuns, ChangedRectangle, Up})
    ->Args({OwnRuns, ChangedRectangle, Average})
    ->Args({OwnRuns, ChangedRectangle, Paeth})
    ->Args({ZlibRuns, ChangedRectangle, Up})
    ->Args({OwnRuns, WholeFrame, NoFilter})
    ->Args({ZlibRuns, WholeFrame, NoFilter})
    ->Unit(benchmark::kMillisecond);

}  // namespace
