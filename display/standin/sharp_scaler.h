// Sharp scaling done on the processor, for window systems whose OpenGL is itself software and
// for the web page: the frame blown up by whole steps with nearest sampling, then taken down to
// the picture's size with linear sampling, in one pass straight into the picture's pixels. Where
// only some frame pixels changed, only the picture pixels that show them are written again.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "display/standin/machine.h"
#include "display/standin/picture_fit.h"
#include "display/standin/standin_display.h"

namespace standin {

// The whole-multiple steps of each axis before the linear step down to the picture: the frame
// blown up by these by nearest sampling is the smallest at least as large as the picture.
Size SharpSteps(Size picture);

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
  // Lays out a picture of the given size, in whole blocks where asked and the picture is a
  // whole multiple of the frame, else sharp; the next Scale writes every row.
  void Layout(Size picture, bool wholeBlocks = false);
  Size Picture() const { return picture_; }
  // Writes the picture pixels that show changed frame pixels, or all of them when the colours
  // changed; colours are the window's pixel values for each palette index, target the
  // picture's top left pixel with pitch pixels between rows. Returns the rectangles written,
  // within the picture.
  // Where writes holds the frame's counts of writes (FrameWrites), blocks whose count
  // has not moved since the last call are not even compared.
  std::span<const Rect> Scale(const uint8_t* frame, const Colours& colours, uint32_t* target,
                              int pitch, std::span<const uint16_t> writes = {});

  // Scale in two steps, for a display that takes each rectangle on its own and so needs no
  // picture of its own but while the whole is drawn. FindChanges returns the rectangles that
  // Scale would write, and keeps the frame as shown; WritePart then writes the index-th of
  // them, target its top left pixel with pitch pixels between rows, while the frame given to
  // FindChanges stays as it was.
  std::span<const Rect> FindChanges(const uint8_t* frame, const Colours& colours,
                                    std::span<const uint16_t> writes = {});
  void WritePart(size_t index, uint32_t* target, int pitch);
  // Whether the rectangle found is the whole picture.
  bool ChangedWhole() const { return changedWhole_; }
  // The next frame is written whole, as after Layout.
  void ForgetShown() { everything_ = true; }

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
  // At most this many runs are rewritten one by one; a frame with more is written whole.
  static constexpr int MostRuns = 1024;
  static void FindReach(const std::vector<Tap>& taps, Reach* reach, int sourceLength);
  void ScaleAcross(const uint8_t* frame, const Colours& colours, int y, Reach columns);
  Reach ColumnsOf(const Run& run) const {
    return Reach{columnReach_[static_cast<size_t>(run.begin)].begin,
                 columnReach_[static_cast<size_t>(run.end - 1)].end};
  }
  void ScaleWhole(uint32_t* target, int pitch);
  void ScaleDown(uint32_t* target, int pitch, Reach rows, Reach columns) const;
  void ScaleStraight(const uint8_t* frame, const Colours& colours, uint32_t* target, int pitch,
                     Reach rows, Reach columns) const;
  // False when there are more than MostRuns.
  bool FindChangedRuns(const uint8_t* frame, std::span<const uint16_t> writes);
  bool CompareBlock(const uint8_t* frame, int block);
  bool NoteChangedPixels(int at, uint64_t differs);

  Size picture_;
  std::vector<Tap> columns_;
  std::vector<Tap> rows_;
  bool columnsUnblended_ = false;                // every column's tap takes one frame column
  std::array<Reach, FrameWidth> columnReach_{};  // for each frame column
  std::array<Reach, FrameHeight> rowReach_{};    // for each frame row
  // Each frame row scaled across, FrameHeight x picture width, for a picture written whole.
  std::vector<uint32_t> lines_;
  std::array<uint8_t, FrameBytes> shown_{};
  std::array<uint16_t, FrameBlocks> shownWrites_{};
  std::array<uint16_t, FrameBlocks> writtenBlocks_{};
  bool writesKept_ = false;  // shownWrites_ are the counts of the frame in shown_
  standin::Colours shownColours_{};
  bool everything_ = true;
  bool changedWhole_ = false;
  const uint8_t* frame_ = nullptr;  // as given to FindChanges
  std::array<Run, MostRuns> runs_{};
  int runCount_ = 0;
  std::array<Rect, MostRuns> written_{};
};

}  // namespace standin
