#include "display/host/presenters/window_layout.h"

#include <algorithm>

#include "display/standin/machine.h"

namespace host {
namespace {

// The window's frame and the desktop's panels need room beyond the usable area's edge: a
// sixteenth of each side, and no less than this.
constexpr int LeastMargin = 32;

int MarginOf(int length) {
  return std::max(LeastMargin, length / 16);
}

}  // namespace

Size FirstWindowSize(Size usable) {
  const Size room{std::max(1, usable.width - MarginOf(usable.width)),
                  std::max(1, usable.height - MarginOf(usable.height))};
  const Size whole = standin::FitWhole(room, Size{standin::AspectWidth, standin::AspectHeight});
  return whole.width > 0 ? whole : standin::FitAspect(room);
}

Rect PictureRect(Size output, Scaling scaling) {
  Size picture = standin::FitAspect(output);
  if (scaling == Scaling::Whole) {
    // The widest block whose height, at the nearest whole ratio to 6:5, still fits.
    for (int across = output.width / FrameWidth; across >= 1; --across) {
      const int down = std::max(1, (across * 12 + 5) / 10);
      if (down * FrameHeight <= output.height) {
        picture = Size{across * FrameWidth, down * FrameHeight};
        break;
      }
    }
  }
  return standin::Centre(output, picture);
}

}  // namespace host
