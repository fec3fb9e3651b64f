// Frames written as 8-bit palette PNG files: frame-000001.png, frame-000002.png, ...
#pragma once

#include <cstdint>
#include <string>

#include "display/host/machine.h"

namespace host {

class FrameCapture {
 public:
  explicit FrameCapture(std::string directory) : directory_(std::move(directory)) {}

  // Writes the next numbered frame: the frame bytes as pixel values, the DAC as palette.
  // Each file appears whole or not at all.
  bool Write(const Machine& machine, std::string& error);
  uint32_t Written() const { return next_ - 1; }

 private:
  std::string directory_;
  uint32_t next_ = 1;
};

// The file name of the n-th frame, counting from 1.
std::string FrameFileName(uint32_t n);

// Writes one PNG file, colour type 3 with a 256-entry palette.
bool WritePalettePng(const std::string& path, const Machine& machine, std::string& error);

}  // namespace host
