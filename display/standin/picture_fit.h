// How a picture of the frame is fitted to an area, in whatever unit the area is counted (a
// window's pixels, a terminal's pixels or cells, a page's device pixels): the largest picture
// of the right shape that the area holds, in whole steps or at any scale, centred.
#pragma once

#include "display/standin/machine.h"

namespace standin {

struct Size {
  int width = 0;
  int height = 0;
  bool operator==(const Size&) const = default;
};

struct Rect {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  bool operator==(const Rect&) const = default;
};

constexpr int GreatestCommonDivisor(int a, int b) {
  return b == 0 ? a : GreatestCommonDivisor(b, a % b);
}

// The smallest picture of the monitor's shape in whole pixels: 4x3.
constexpr Size AspectStep{AspectWidth / GreatestCommonDivisor(AspectWidth, AspectHeight),
                          AspectHeight / GreatestCommonDivisor(AspectWidth, AspectHeight)};

// How many times the step fits the area across and down at once; 0 when it does not fit.
constexpr int WholeSteps(Size area, Size step) {
  const int across = area.width / step.width;
  const int down = area.height / step.height;
  return across < down ? across : down;
}

// The largest whole multiple of the step inside the area; nothing when not even one fits.
constexpr Size FitWhole(Size area, Size step) {
  const int steps = WholeSteps(area, step);
  return Size{step.width * steps, step.height * steps};
}

// The largest picture of the monitor's shape inside the area at any scale, its free side
// rounded to the nearest unit.
constexpr Size FitAspect(Size area) {
  if (area.width * AspectHeight > area.height * AspectWidth) {
    return Size{(area.height * AspectWidth + AspectHeight / 2) / AspectHeight, area.height};
  }
  return Size{area.width, (area.width * AspectHeight + AspectWidth / 2) / AspectWidth};
}

// The picture in the middle of the area; an odd unit left over goes below and to the right.
constexpr Rect Centre(Size area, Size picture) {
  return Rect{(area.width - picture.width) / 2, (area.height - picture.height) / 2, picture.width,
              picture.height};
}

}  // namespace standin
