#include "display/host/presenters/sharp_scaler.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

namespace host {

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

void SharpScaler::Layout(Size picture, Scaling scaling) {
  picture_ = picture;
  // Whole blocks are their own steps: nearest sampling with nothing to blend.
  const Size steps = scaling == Scaling::Whole && picture.width % FrameWidth == 0 &&
                             picture.height % FrameHeight == 0
                         ? Size{picture.width / FrameWidth, picture.height / FrameHeight}
                         : SharpSteps(picture);
  columns_ = SharpTaps(FrameWidth, steps.width, picture.width);
  rows_ = SharpTaps(FrameHeight, steps.height, picture.height);
  // The picture columns that read a piece's pixels: taps only ever move right.
  pieceBegin_.fill(picture.width);
  pieceEnd_.fill(0);
  for (int x = 0; x < picture.width; ++x) {
    const Tap& tap = columns_[static_cast<size_t>(x)];
    for (const int source : {tap.first, tap.second}) {
      const int piece = source / PieceWidth;
      pieceBegin_[piece] = std::min(pieceBegin_[piece], x);
      pieceEnd_[piece] = std::max(pieceEnd_[piece], x + 1);
    }
  }
  for (int piece = 0; piece < Pieces; ++piece) {
    if (pieceEnd_[piece] <= pieceBegin_[piece]) {
      // A picture narrower than the frame skips some pieces altogether.
      pieceBegin_[piece] = pieceEnd_[piece] = 0;
    }
  }
  lines_.assign(static_cast<size_t>(FrameHeight) * static_cast<size_t>(picture.width), 0);
  everything_ = true;
}

const std::vector<Rect>& SharpScaler::Scale(const uint8_t* frame, const standin::Colours& colours,
                                            uint32_t* target, int pitch) {
  static_assert(FrameWidth % PieceWidth == 0 && Pieces <= 16);
  written_.clear();
  if (colours != shownColours_) {
    everything_ = true;
    shownColours_ = colours;
  }
  // Which pieces of each frame row changed, one bit a piece; each changed piece scaled across.
  std::array<uint16_t, FrameHeight> changed{};
  const auto width = static_cast<size_t>(picture_.width);
  for (int y = 0; y < FrameHeight; ++y) {
    const uint8_t* row = frame + y * FrameWidth;
    uint8_t* shown = shown_.data() + y * FrameWidth;
    uint32_t* line = lines_.data() + static_cast<size_t>(y) * width;
    for (int piece = 0; piece < Pieces; ++piece) {
      const int at = piece * PieceWidth;
      if (!everything_ && std::memcmp(row + at, shown + at, PieceWidth) == 0) {
        continue;
      }
      changed[static_cast<size_t>(y)] |= static_cast<uint16_t>(1u << piece);
      std::memcpy(shown + at, row + at, PieceWidth);
      for (int x = pieceBegin_[piece]; x < pieceEnd_[piece]; ++x) {
        const Tap& tap = columns_[static_cast<size_t>(x)];
        const uint32_t first = colours[row[tap.first]];
        line[x] =
            tap.weight == 0 ? first : BlendPixels(first, colours[row[tap.second]], tap.weight);
      }
    }
  }
  everything_ = false;
  // Each piece's picture rows written, as runs that become rectangles.
  std::array<int, Pieces> runStart{};
  runStart.fill(-1);
  const auto closeRun = [&](int piece, int end) {
    if (pieceEnd_[piece] > pieceBegin_[piece]) {
      written_.push_back(Rect{pieceBegin_[piece], runStart[piece],
                              pieceEnd_[piece] - pieceBegin_[piece], end - runStart[piece]});
    }
    runStart[piece] = -1;
  };
  for (int r = 0; r < picture_.height; ++r) {
    const Tap& tap = rows_[static_cast<size_t>(r)];
    const unsigned pieces =
        changed[static_cast<size_t>(tap.first)] | changed[static_cast<size_t>(tap.second)];
    uint32_t* out = target + static_cast<std::ptrdiff_t>(r) * pitch;
    const uint32_t* first = lines_.data() + static_cast<size_t>(tap.first) * width;
    const uint32_t* second = lines_.data() + static_cast<size_t>(tap.second) * width;
    for (int piece = 0; piece < Pieces; ++piece) {
      if ((pieces >> piece & 1u) == 0) {
        if (runStart[piece] >= 0) {
          closeRun(piece, r);
        }
        continue;
      }
      if (runStart[piece] < 0) {
        runStart[piece] = r;
      }
      const int begin = pieceBegin_[piece];
      const int end = pieceEnd_[piece];
      if (tap.weight == 0) {
        std::memcpy(out + begin, first + begin,
                    static_cast<size_t>(end - begin) * sizeof(uint32_t));
      } else {
        for (int x = begin; x < end; ++x) {
          out[x] = BlendPixels(first[x], second[x], tap.weight);
        }
      }
    }
  }
  for (int piece = 0; piece < Pieces; ++piece) {
    if (runStart[piece] >= 0) {
      closeRun(piece, picture_.height);
    }
  }
  return written_;
}

}  // namespace host
