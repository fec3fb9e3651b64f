#include "display/host/presenters/window_icon.h"

#include <algorithm>

#include "display/host/presenters/window_layout.h"

namespace host {
namespace {

constexpr uint32_t Opaque = 0xFF000000u;
// The picture at 4:3 across the whole icon, centred down.
constexpr Rect IconPicture =
    standin::Centre(Size{IconSize, IconSize}, standin::FitAspect(Size{IconSize, IconSize}));
constexpr int PictureHeight = IconPicture.height;
constexpr int PictureTop = IconPicture.y;
// Each dot as a square this wide, so that it still shows at the icon's size.
constexpr int DotSize = 2;

uint32_t Brighter(uint32_t a, uint32_t b) {
  return std::max(a & 0xFFu, b & 0xFFu) | std::max(a & 0xFF00u, b & 0xFF00u) |
         std::max(a & 0xFF0000u, b & 0xFF0000u) | Opaque;
}

}  // namespace

std::optional<IconPixels> DrawIcon(const uint8_t* frame, const standin::Colours& colours) {
  IconPixels icon;
  icon.fill(Opaque);
  const uint32_t black = colours[0];
  int dots = 0;
  for (int y = 0; y < FrameHeight; ++y) {
    for (int x = 0; x < FrameWidth; ++x) {
      const uint32_t colour = colours[frame[y * FrameWidth + x]];
      if (colour == black) {
        continue;
      }
      ++dots;
      const int left = std::min(x * IconSize / FrameWidth, IconSize - DotSize);
      const int top = std::min(PictureTop + y * PictureHeight / FrameHeight, IconSize - DotSize);
      for (int dy = 0; dy < DotSize; ++dy) {
        for (int dx = 0; dx < DotSize; ++dx) {
          uint32_t& pixel = icon[static_cast<size_t>((top + dy) * IconSize + left + dx)];
          pixel = Brighter(pixel, colour);
        }
      }
    }
  }
  if (dots < IconLeastDots) {
    return std::nullopt;
  }
  return icon;
}

}  // namespace host
