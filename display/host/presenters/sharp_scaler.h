// Sharp scaling done on the processor, for window systems whose OpenGL is itself software: the
// frame blown up by whole steps with nearest sampling, then taken down to the picture's size
// with linear sampling, in one pass straight into the window's pixels. Only the parts of the
// picture whose frame pixels or colours changed are written again.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "display/host/presenters/window_layout.h"
#include "display/standin/machine.h"

namespace host {

// One output pixel along an axis: the source pixel it shows and the next one, and how much of
// the next it takes, out of 256.
struct Tap {
  int first = 0;
  int second = 0;
  int weight = 0;
  bool operator==(const Tap&) const = default;
};

// The taps of an axis of sourceLength pixels, each blown up steps times, sampled linearly at
// outputLength pixel centres.
std::vector<Tap> SharpTaps(int sourceLength, int steps, int outputLength);

// 32-bit pixels with 8 bits a channel at byte boundaries, as every 8888 format has.
uint32_t BlendPixels(uint32_t first, uint32_t second, int weight);

class SharpScaler {
 public:
  // Lays out a picture of the given size; the next Scale writes every row.
  void Layout(Size picture, Scaling scaling);
  Size Picture() const { return picture_; }
  // Frame rows are compared in pieces this wide.
  static constexpr int PieceWidth = 32;
  static constexpr int Pieces = FrameWidth / PieceWidth;

  // Writes the parts of the picture that show changed frame pixels or colours; colours are the
  // window's pixel values for each palette index, target the picture's top left pixel with pitch
  // pixels between rows. Returns the rectangles written, within the picture.
  const std::vector<Rect>& Scale(const uint8_t* frame, const standin::Colours& colours,
                                 uint32_t* target, int pitch);

 private:
  Size picture_;
  std::vector<Tap> columns_;
  std::vector<Tap> rows_;
  std::vector<uint32_t> lines_;  // each frame row scaled across, FrameHeight x picture width
  std::array<int, Pieces> pieceBegin_{};  // the picture columns that show each piece
  std::array<int, Pieces> pieceEnd_{};
  std::array<uint8_t, FrameBytes> shown_{};
  standin::Colours shownColours_{};
  bool everything_ = true;
  std::vector<Rect> written_;
};

}  // namespace host
