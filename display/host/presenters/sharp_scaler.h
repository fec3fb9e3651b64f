// Sharp scaling done on the processor, for window systems whose OpenGL is itself software: the
// frame blown up by whole steps with nearest sampling, then taken down to the picture's size
// with linear sampling, in one pass straight into the window's pixels. Where only some frame
// pixels changed, only the picture pixels that show them are written again.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "display/host/machine.h"
#include "display/host/presenters/window_layout.h"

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

// The rectangles gathered into one for each band of bandRows rows that they reach into, in order
// from the top, into bands: a display that pays for each rectangle put as well as for its pixels
// takes a few large ones better than one for each dot.
void GatherIntoBands(const std::vector<Rect>& rects, int bandRows, std::vector<Rect>& bands);

class SharpScaler {
 public:
  // Lays out a picture of the given size; the next Scale writes every row.
  void Layout(Size picture, Scaling scaling);
  Size Picture() const { return picture_; }
  // Writes the picture pixels that show changed frame pixels, or all of them when the colours
  // changed; colours are the window's pixel values for each palette index, target the
  // picture's top left pixel with pitch pixels between rows. Returns the rectangles written,
  // within the picture.
  const std::vector<Rect>& Scale(const uint8_t* frame, const Colours& colours, uint32_t* target,
                                 int pitch);

 private:
  // The picture pixels along an axis that read one frame pixel: taps only ever move forward.
  struct Reach {
    int begin = 0;
    int end = 0;
  };
  static bool Empty(Reach reach) { return reach.end <= reach.begin; }
  // A run of changed frame pixels in one row.
  struct Run {
    int y = 0;
    int begin = 0;
    int end = 0;
  };
  static std::vector<Reach> ReachOf(const std::vector<Tap>& taps, int sourceLength);
  void ScaleAcross(const uint8_t* frame, const Colours& colours, int y, Reach columns);
  void ScaleDown(uint32_t* target, int pitch, Reach rows, Reach columns) const;
  void FindChangedRuns(const uint8_t* frame);

  Size picture_;
  std::vector<Tap> columns_;
  std::vector<Tap> rows_;
  std::vector<Reach> columnReach_;  // for each frame column
  std::vector<Reach> rowReach_;     // for each frame row
  std::vector<uint32_t> lines_;     // each frame row scaled across, FrameHeight x picture width
  std::array<uint8_t, FrameBytes> shown_{};
  Colours shownColours_{};
  bool everything_ = true;
  std::vector<Run> runs_;
  std::vector<Rect> written_;
};

}  // namespace host
