// A capture kept as one animated PNG file: every finished frame in the order drawn, each shown
// for the time from its retrace to the next, each after the first storing only the rectangle
// that changed.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "display/host/process_signals.h"
#include "display/host/run_deflate.h"
#include "display/host/scaled_picture.h"
#include "display/standin/machine.h"
#include "display/standin/retrace_schedule.h"

namespace host {

// How long the frame numbered from 0 is shown, in milliseconds: the time from its retrace to
// the next, both rounded to the millisecond. Browsers keep a frame's delay only to the whole
// millisecond, so the one fraction nearest the period (533/37356 s) would play as 14 ms, 1.9%
// fast; rounded where each retrace falls, every frame starts within half a millisecond of it
// and a turn lasts what it lasts on the VGA.
uint16_t FrameDelayMillis(uint32_t frame);

// The part of the frame a later frame redraws.
struct FrameRectangle {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
};

// The smallest rectangle holding every shown pixel that differs; a frame holds at least one
// pixel, so an unchanged frame gets the top left one.
FrameRectangle ChangedRectangle(const standin::Machine& before, const standin::Machine& after);

class AnimatedPngCapture {
 public:
  // Where the file is kept until it is finished. Unnamed where the folder's file system offers
  // it (O_TMPFILE): nothing is seen in the folder until the end, and no way of ending, SIGKILL
  // included, leaves anything behind. Else a hidden name beside the file, removed on every way
  // out that the program sees.
  enum class Temporary { UnnamedWhereOffered, Named };

  // With a size, each frame is the frame scaled sharply to it (ScaledPicture), in 24-bit
  // colour, which a palette change does not stop.
  AnimatedPngCapture(std::string path, uint32_t limit,
                     Temporary temporary = Temporary::UnnamedWhereOffered,
                     std::optional<standin::Size> size = std::nullopt);
  ~AnimatedPngCapture();
  AnimatedPngCapture(const AnimatedPngCapture&) = delete;
  AnimatedPngCapture& operator=(const AnimatedPngCapture&) = delete;

  // Adds the next frame to the temporary, created by the first call. False with
  // why when it cannot be written, or when the palette has changed since the first frame,
  // which the one palette of the file could not show.
  bool Write(const standin::Machine& machine, std::string& error);
  // Ends the file and moves it into place, whole; without a frame there is no file to write.
  bool Finish(std::string& error);
  // Removes the temporary of a capture that will not be finished.
  void Abandon();
  uint32_t Written() const { return written_; }
  bool Full() const { return written_ >= limit_; }

 private:
  bool Start(const standin::Machine& machine, std::string& error);
  bool OpenTemporary(std::string& error);
  bool LinkIntoPlace(std::string& error);
  bool RenameIntoPlace(std::string& error);
  std::string WriteFailure(int failure) const;
  void AddChunk(const char* type, const std::vector<uint8_t>& data);
  void AddFrame(const standin::Machine& machine, const FrameRectangle& area);
  bool Flush(std::string& error);
  std::string Where() const;

  std::string path_;
  std::string folderPath_;
  std::string name_;
  std::string temporary_;
  int note_ = NoUnfinishedFile;
  uint32_t limit_;
  Temporary wanted_;
  bool unnamed_ = false;  // the temporary open is one with no name yet
  uint32_t written_ = 0;
  uint32_t sequence_ = 0;  // fcTL and fdAT chunks share one count
  int folder_ = -1;
  int file_ = -1;
  standin::Machine previous_;
  standin::Colours palette_{};
  std::vector<uint8_t> pending_;
  std::vector<uint8_t> rows_;
  std::vector<uint8_t> squeezed_;
  RunDeflater deflater_;
  std::optional<ScaledPicture> scaled_;
};

}  // namespace host
