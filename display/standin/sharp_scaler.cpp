#include "display/standin/sharp_scaler.h"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstring>
#include <span>

namespace standin {

namespace {

int CeilingOfRatio(int numerator, int denominator) {
  return (numerator + denominator - 1) / denominator;
}

}  // namespace

Size SharpSteps(Size picture) {
  return Size{std::max(1, CeilingOfRatio(picture.width, FrameWidth)),
              std::max(1, CeilingOfRatio(picture.height, FrameHeight))};
}

std::vector<Tap> SharpTaps(int sourceLength, int steps, int outputLength) {
  std::vector<Tap> taps(static_cast<size_t>(std::max(0, outputLength)));
  const int64_t blown = int64_t{sourceLength} * steps;
  for (int o = 0; o < outputLength; ++o) {
    // Output pixel o's centre lies at (o + 1/2) x blown / outputLength - 1/2 in the blown-up
    // axis, whose pixel i has its centre at i: twice that over twice the output length.
    const int64_t doubled = (2 * int64_t{o} + 1) * blown - outputLength;
    int64_t index = doubled >= 0 ? doubled / (2 * outputLength) : -1;
    int64_t remainder = doubled >= 0 ? doubled % (2 * outputLength) : 0;
    if (index < 0) {
      index = 0;
      remainder = 0;
    }
    if (index >= blown - 1) {
      index = blown - 1;
      remainder = 0;
    }
    Tap& tap = taps[static_cast<size_t>(o)];
    tap.first = static_cast<int>(index / steps);
    tap.second = static_cast<int>((index + (remainder != 0 ? 1 : 0)) / steps);
    tap.weight = tap.second == tap.first
                     ? 0
                     : static_cast<int>((remainder * 256 + outputLength) / (2 * outputLength));
    if (tap.weight == 0) {
      tap.second = tap.first;
    } else if (tap.weight == 256) {
      tap.first = tap.second;
      tap.weight = 0;
    }
  }
  return taps;
}

uint32_t BlendPixels(uint32_t first, uint32_t second, int weight) {
  const auto w = static_cast<uint32_t>(weight);
  const uint32_t keep = 256 - w;
  const uint32_t redBlue =
      ((first & 0x00FF00FFu) * keep + (second & 0x00FF00FFu) * w + 0x00800080u) >> 8;
  const uint32_t alphaGreen =
      ((first >> 8 & 0x00FF00FFu) * keep + (second >> 8 & 0x00FF00FFu) * w + 0x00800080u) >> 8;
  return (redBlue & 0x00FF00FFu) | (alphaGreen & 0x00FF00FFu) << 8;
}

void SharpScaler::Layout(Size picture, bool wholeBlocks) {
  picture_ = picture;
  // Whole blocks are their own steps: nearest sampling with nothing to blend.
  const Size steps =
      wholeBlocks && picture.width % FrameWidth == 0 && picture.height % FrameHeight == 0
          ? Size{picture.width / FrameWidth, picture.height / FrameHeight}
          : SharpSteps(picture);
  columns_ = SharpTaps(FrameWidth, steps.width, picture.width);
  rows_ = SharpTaps(FrameHeight, steps.height, picture.height);
  columnsUnblended_ =
      std::all_of(columns_.begin(), columns_.end(), [](const Tap& tap) { return tap.weight == 0; });
  FindReach(columns_, columnReach_.data(), FrameWidth);
  FindReach(rows_, rowReach_.data(), FrameHeight);
  lines_.assign(static_cast<size_t>(FrameHeight) * static_cast<size_t>(picture.width), 0);
  everything_ = true;
}

void SharpScaler::FindReach(const std::vector<Tap>& taps, Reach* reach, int sourceLength) {
  const int outputLength = static_cast<int>(taps.size());
  for (int source = 0; source < sourceLength; ++source) {
    reach[source] = Reach{outputLength, 0};
  }
  for (int o = 0; o < outputLength; ++o) {
    // Outputs come in order, so each one read last so far ends the reach.
    const Tap& tap = taps[static_cast<size_t>(o)];
    reach[tap.first].begin = std::min(reach[tap.first].begin, o);
    reach[tap.first].end = o + 1;
    reach[tap.second].begin = std::min(reach[tap.second].begin, o);
    reach[tap.second].end = o + 1;
  }
  for (int source = 0; source < sourceLength; ++source) {
    if (Empty(reach[source])) {
      reach[source] = Reach{};
    }
  }
}

namespace {

// The picture pixel of one frame row at that column tap.
uint32_t SampleAcross(const uint8_t* row, const Tap& tap, const Colours& colours) {
  const uint32_t first = colours[row[tap.first]];
  return tap.weight == 0 ? first : BlendPixels(first, colours[row[tap.second]], tap.weight);
}

}  // namespace

void SharpScaler::ScaleAcross(const uint8_t* frame, const Colours& colours, int y, Reach columns) {
  const uint8_t* row = frame + y * FrameWidth;
  uint32_t* line = lines_.data() + static_cast<size_t>(y) * static_cast<size_t>(picture_.width);
  for (int x = columns.begin; x < columns.end; ++x) {
    line[x] = SampleAcross(row, columns_[static_cast<size_t>(x)], colours);
  }
}

// The same pixels as scaling across and then down, target the top left one, taken from the
// frame itself: for the few that a frame's changes reach this touches only them, where the rows
// scaled across would bring a line of the cache in for every few pixels, long gone from it
// since the last frame. Rows that take one frame row, and columns that each take one frame
// column (as at whole steps across), go without blending.
void SharpScaler::ScaleStraight(const uint8_t* frame, const Colours& colours, uint32_t* target,
                                int pitch, Reach rows, Reach columns) const {
  const Tap* across = columns_.data() + columns.begin;
  const int width = columns.end - columns.begin;
  for (int r = rows.begin; r < rows.end; ++r) {
    const Tap& down = rows_[static_cast<size_t>(r)];
    const uint8_t* first = frame + down.first * FrameWidth;
    const uint8_t* second = frame + down.second * FrameWidth;
    uint32_t* out = target + static_cast<std::ptrdiff_t>(r - rows.begin) * pitch;
    if (down.weight == 0 && columnsUnblended_) {
      for (int x = 0; x < width; ++x) {
        out[x] = colours[first[across[x].first]];
      }
    } else if (columnsUnblended_) {
      for (int x = 0; x < width; ++x) {
        out[x] = BlendPixels(colours[first[across[x].first]], colours[second[across[x].first]],
                             down.weight);
      }
    } else if (down.weight == 0) {
      for (int x = 0; x < width; ++x) {
        out[x] = SampleAcross(first, across[x], colours);
      }
    } else {
      for (int x = 0; x < width; ++x) {
        out[x] = BlendPixels(SampleAcross(first, across[x], colours),
                             SampleAcross(second, across[x], colours), down.weight);
      }
    }
  }
}

void SharpScaler::ScaleDown(uint32_t* target, int pitch, Reach rows, Reach columns) const {
  const auto width = static_cast<size_t>(picture_.width);
  for (int r = rows.begin; r < rows.end; ++r) {
    const Tap& tap = rows_[static_cast<size_t>(r)];
    uint32_t* out = target + static_cast<std::ptrdiff_t>(r) * pitch;
    const uint32_t* first = lines_.data() + static_cast<size_t>(tap.first) * width;
    if (tap.weight == 0) {
      std::memcpy(out + columns.begin, first + columns.begin,
                  static_cast<size_t>(columns.end - columns.begin) * sizeof(uint32_t));
      continue;
    }
    const uint32_t* second = lines_.data() + static_cast<size_t>(tap.second) * width;
    for (int x = columns.begin; x < columns.end; ++x) {
      out[x] = BlendPixels(first[x], second[x], tap.weight);
    }
  }
}

bool SharpScaler::FindChangedRuns(const uint8_t* frame, std::span<const uint16_t> writes) {
  runCount_ = 0;
  if (writes.empty()) {
    for (int block = 0; block < FrameBytes; block += FrameBlockBytes) {
      if (!CompareBlock(frame, block)) {
        return false;
      }
    }
    return true;
  }
  // The blocks written since are found first, and their memory asked for at once: a frame's
  // few hundred are scattered, long gone from the cache, and their misses then overlap
  // instead of following one another. Most counts have not moved, so four are compared at once.
  constexpr int CountsAtOnce = sizeof(uint64_t) / sizeof(uint16_t);
  static_assert(FrameBlocks % CountsAtOnce == 0);
  int count = 0;
  for (int group = 0; group < FrameBlocks; group += CountsAtOnce) {
    uint64_t now = 0;
    uint64_t before = 0;
    std::memcpy(&now, writes.data() + group, sizeof now);
    std::memcpy(&before, shownWrites_.data() + group, sizeof before);
    if (now == before) {
      continue;
    }
    for (int b = group; b < group + CountsAtOnce; ++b) {
      if (writes[static_cast<size_t>(b)] != shownWrites_[static_cast<size_t>(b)]) {
        __builtin_prefetch(frame + b * FrameBlockBytes);
        __builtin_prefetch(shown_.data() + b * FrameBlockBytes, 1);
        writtenBlocks_[static_cast<size_t>(count++)] = static_cast<uint16_t>(b);
      }
    }
  }
  for (int i = 0; i < count; ++i) {
    if (!CompareBlock(frame, writtenBlocks_[static_cast<size_t>(i)] * FrameBlockBytes)) {
      return false;
    }
  }
  return true;
}

// Compares a block of 32 frame pixels with the one shown at once, and only where it differs
// word by word. Rows are whole blocks, so a run never wraps.
bool SharpScaler::CompareBlock(const uint8_t* frame, int block) {
  constexpr int Words = 4;
  static_assert(Words * static_cast<int>(sizeof(uint64_t)) == FrameBlockBytes);
  uint64_t now[Words];
  uint64_t before[Words];
  std::memcpy(now, frame + block, sizeof now);
  std::memcpy(before, shown_.data() + block, sizeof before);
  uint64_t differs[Words];
  uint64_t any = 0;
  for (int w = 0; w < Words; ++w) {
    differs[w] = now[w] ^ before[w];
    any |= differs[w];
  }
  if (any == 0) {
    return true;
  }
  std::memcpy(shown_.data() + block, now, sizeof now);
  for (int w = 0; w < Words; ++w) {
    if (differs[w] != 0 &&
        !NoteChangedPixels(block + w * static_cast<int>(sizeof(uint64_t)), differs[w])) {
      return false;
    }
  }
  return true;
}

// The frame pixels from at on whose bytes of differs are not zero, added to the runs. The eight
// lie in one row.
bool SharpScaler::NoteChangedPixels(int at, uint64_t differs) {
  const int y = at / FrameWidth;
  // A pixel that no picture pixel reads, where the picture is smaller than the frame.
  if (Empty(rowReach_[static_cast<size_t>(y)])) {
    return true;
  }
  while (differs != 0) {
    const int byte = std::countr_zero(differs) / 8;
    differs &= ~(uint64_t{0xFF} << (8 * byte));
    const int x = at % FrameWidth + byte;
    if (Empty(columnReach_[static_cast<size_t>(x)])) {
      continue;
    }
    Run* last = runCount_ > 0 ? &runs_[static_cast<size_t>(runCount_ - 1)] : nullptr;
    if (last != nullptr && last->y == y && last->end == x) {
      last->end = x + 1;
    } else if (runCount_ == MostRuns) {
      return false;
    } else {
      runs_[static_cast<size_t>(runCount_++)] = Run{y, x, x + 1};
    }
  }
  return true;
}

std::span<const Rect> SharpScaler::Scale(const uint8_t* frame, const Colours& colours,
                                         uint32_t* target, int pitch,
                                         std::span<const uint16_t> writes) {
  const std::span<const Rect> parts = FindChanges(frame, colours, writes);
  for (size_t i = 0; i < parts.size(); ++i) {
    WritePart(i, target + static_cast<std::ptrdiff_t>(parts[i].y) * pitch + parts[i].x, pitch);
  }
  return parts;
}

std::span<const Rect> SharpScaler::FindChanges(const uint8_t* frame, const Colours& colours,
                                               std::span<const uint16_t> writes) {
  frame_ = frame;
  if (colours != shownColours_) {
    everything_ = true;
    shownColours_ = colours;
  }
  // Counts are of use only when those of the frame shown were kept as well.
  const bool counted = writes.size() == shownWrites_.size();
  changedWhole_ =
      everything_ || !FindChangedRuns(frame, counted && writesKept_ ? writes : decltype(writes){});
  // Every block of the frame is now as shown, whichever way it was found.
  if (counted) {
    std::copy(writes.begin(), writes.end(), shownWrites_.begin());
  }
  writesKept_ = counted;
  if (changedWhole_) {
    everything_ = false;
    std::memcpy(shown_.data(), frame, FrameBytes);
    written_[0] = Rect{0, 0, picture_.width, picture_.height};
    const bool any = picture_.width > 0 && picture_.height > 0;
    return std::span<const Rect>(written_).first(any ? 1 : 0);
  }
  const auto runs = std::span(runs_).first(static_cast<size_t>(runCount_));
  for (size_t i = 0; i < runs.size(); ++i) {
    const Reach columns = ColumnsOf(runs[i]);
    const Reach rows = rowReach_[static_cast<size_t>(runs[i].y)];
    written_[i] =
        Rect{columns.begin, rows.begin, columns.end - columns.begin, rows.end - rows.begin};
  }
  return std::span<const Rect>(written_).first(runs.size());
}

void SharpScaler::WritePart(size_t index, uint32_t* target, int pitch) {
  if (changedWhole_) {
    ScaleWhole(target, pitch);
    return;
  }
  const Run& run = runs_[index];
  ScaleStraight(frame_, shownColours_, target, pitch, rowReach_[static_cast<size_t>(run.y)],
                ColumnsOf(run));
}

void SharpScaler::ScaleWhole(uint32_t* target, int pitch) {
  const Reach across{0, picture_.width};
  for (int y = 0; y < FrameHeight; ++y) {
    ScaleAcross(frame_, shownColours_, y, across);
  }
  ScaleDown(target, pitch, Reach{0, picture_.height}, across);
}

}  // namespace standin
