// A capture's picture at a size of the user's choosing: the frame scaled as the window scales
// it (sharp scaling), in 24-bit colour, since the scaling blends neighbouring colours.
#pragma once

#include <cstdint>
#include <vector>

#include "display/standin/machine.h"
#include "display/standin/picture_fit.h"
#include "display/standin/sharp_scaler.h"

namespace host {

class ScaledPicture {
 public:
  explicit ScaledPicture(standin::Size size);

  // Draws the frame; returns the smallest rectangle holding every pixel that may have changed
  // since the last, the whole picture the first time, and at least one pixel.
  standin::Rect Draw(const standin::Machine& machine);
  standin::Size Size() const { return size_; }
  // Red, green and blue bytes, row after row.
  const uint8_t* Rows() const { return rgb_.data(); }

  static constexpr int BytesPerPixel = 3;

 private:
  standin::Size size_;
  standin::SharpScaler scaler_;
  std::vector<uint32_t> pixels_;
  std::vector<uint8_t> rgb_;
};

}  // namespace host
