// Frames written as 8-bit palette PNG files: frame-000001.png, frame-000002.png, ...
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "display/host/capture_names.h"
#include "display/host/scaled_picture.h"
#include "display/standin/machine.h"
#include "display/standin/picture_fit.h"

namespace host {

// A frame shown at 4:3 has pixels 1.2 times as tall as wide, which a PNG's pHYs chunk tells a
// viewer as 6 pixels a unit across and 5 down.
constexpr uint32_t FourByThreePixelsAcross = 6;
constexpr uint32_t FourByThreePixelsDown = 5;

// The PNG file of one frame, built in memory. One encoder is kept for a whole capture so that
// its buffer is allocated once.
class PngEncoder {
 public:
  // Whether the file says how the pixels are shaped (FourByThreePixelsAcross and Down).
  enum class PixelShape { Unstated, FourByThree };

  // How hard the pixels are squeezed: as every capture and screenshot is, or as libpng does when
  // left alone, the comparison the capture's own settings are measured against (bench/).
  enum class Compression { Captured, LibpngDefaults };

  // Encodes the frame bytes as pixel values and the DAC as palette; on failure fills in why.
  bool Encode(const standin::Machine& machine, std::string& error,
              PixelShape shape = PixelShape::Unstated,
              Compression compression = Compression::Captured);
  // Encodes a picture of 24-bit colour, red, green and blue a pixel, row after row.
  bool EncodeRgb(const uint8_t* pixels, standin::Size size, std::string& error);
  const std::vector<uint8_t>& Bytes() const { return bytes_; }

 private:
  std::vector<uint8_t> bytes_;
  std::vector<uint8_t*> rows_;
};

class FrameCapture {
 public:
  // Six-digit names sort in the order they were written up to here, so no capture goes on past
  // it whatever bound it was given.
  static constexpr uint32_t MostFrames = 999'999;
  // How many temporary names are tried for one frame before giving up: a name is only ever
  // created afresh, so one that is taken, by a file or a link, is passed over.
  static constexpr int TemporaryAttempts = 16;

  // With a size, each frame is written as the frame scaled sharply to it (ScaledPicture).
  explicit FrameCapture(std::string directory, uint32_t limit = MostFrames,
                        std::optional<standin::Size> size = std::nullopt);
  ~FrameCapture();
  FrameCapture(const FrameCapture&) = delete;
  FrameCapture& operator=(const FrameCapture&) = delete;

  // Writes the next numbered frame. Each file appears whole or not at all, and nothing is
  // written through a link: the frame goes to a file this call created, renamed into place.
  bool Write(const standin::Machine& machine, std::string& error);
  uint32_t Written() const { return next_ - 1; }
  // The bound is reached: Write would refuse.
  bool Full() const { return Written() >= limit_; }

 private:
  bool OpenFolder(std::string& error);
  bool WriteFile(const std::string& name, std::string& error);
  std::string WriteFailure(const std::string& where, int failure) const;

  std::string directory_;
  uint32_t limit_;
  uint32_t next_ = 1;
  int folder_ = -1;
  PngEncoder encoder_;
  std::optional<ScaledPicture> scaled_;
};

// Writes the bytes as a new file of that name in the folder: whole or not at all, never over a
// file or through a link already there. False with why when it cannot; exists is set when the
// name was taken, so that the caller may try another.
bool WriteNewFile(const std::string& folder, const std::string& name,
                  const std::vector<uint8_t>& bytes, bool& exists, std::string& error);

// Writes every byte, through interruptions; false with errno set when the file cannot take them.
bool WriteAll(int file, const std::vector<uint8_t>& bytes);
// Whether a failed write's errno says the disk, or the user's share of it, is full.
bool DiskFull(int error);
// A new temporary file for the file of that name in the open folder, open for writing and noted
// as unfinished (process_signals.h) as the note given back, under the first of
// FrameCapture::TemporaryAttempts names that is free; or -1 with why in failure, EEXIST when
// every name was taken.
int CreateTemporary(int folder, const std::string& name, std::string& temporary, int& note,
                    int& failure);

}  // namespace host
