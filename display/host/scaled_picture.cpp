#include "display/host/scaled_picture.h"

#include <algorithm>

namespace host {

ScaledPicture::ScaledPicture(standin::Size size)
    : size_(size),
      pixels_(static_cast<size_t>(size.width) * static_cast<size_t>(size.height)),
      rgb_(pixels_.size() * BytesPerPixel) {
  scaler_.Layout(size);
}

standin::Rect ScaledPicture::Draw(const standin::Machine& machine) {
  const auto parts = scaler_.Scale(machine.frame.data(), standin::ColoursOf(machine.dac),
                                   pixels_.data(), size_.width);
  int left = size_.width, top = size_.height, right = 0, bottom = 0;
  for (const standin::Rect& part : parts) {
    for (int y = part.y; y < part.y + part.height; ++y) {
      const size_t at = static_cast<size_t>(y) * static_cast<size_t>(size_.width);
      for (int x = part.x; x < part.x + part.width; ++x) {
        const standin::Rgb colour = pixels_[at + static_cast<size_t>(x)];
        uint8_t* out = rgb_.data() + (at + static_cast<size_t>(x)) * BytesPerPixel;
        out[0] = standin::RedOf(colour);
        out[1] = standin::GreenOf(colour);
        out[2] = standin::BlueOf(colour);
      }
    }
    left = std::min(left, part.x);
    top = std::min(top, part.y);
    right = std::max(right, part.x + part.width);
    bottom = std::max(bottom, part.y + part.height);
  }
  if (right <= left || bottom <= top) {
    return standin::Rect{0, 0, 1, 1};
  }
  return standin::Rect{left, top, right - left, bottom - top};
}

}  // namespace host
