#include "display/host/presenters/terminal_palette.h"
#include "display/host/presenters/terminal_sequences.h"

#include <cstdlib>

namespace host {
namespace {

// The greys of xterm's 256 colours: the six on the diagonal of its colour cube, then its ramp
// of 24 from 8 to 238.
constexpr int CubeLevels[] = {0, 95, 135, 175, 215, 255};
constexpr int FirstCubeIndex = 16;
constexpr int FirstRampIndex = 232;
constexpr int RampLevels = 24;

int RampLevel(int step) {
  return 8 + 10 * step;
}

// The levels of black, dark grey, light grey and white as a VGA text mode shows them.
constexpr int SixteenLevels[] = {0, 85, 170, 255};
constexpr int SixteenForeground[] = {30, 90, 37, 97};
constexpr int SixteenBackground[] = {40, 40, 47, 47};
constexpr int LightGrey = 2;

// The cube's greys are at 16 + 43 * k. Black is left out: this is for lit colours.
Ink NearestLit256(int grey) {
  Ink best = FirstCubeIndex + 43;
  int bestDistance = std::abs(CubeLevels[1] - grey);
  for (int k = 2; k < 6; ++k) {
    if (std::abs(CubeLevels[k] - grey) < bestDistance) {
      best = static_cast<Ink>(FirstCubeIndex + 43 * k);
      bestDistance = std::abs(CubeLevels[k] - grey);
    }
  }
  for (int step = 0; step < RampLevels; ++step) {
    if (std::abs(RampLevel(step) - grey) < bestDistance) {
      best = static_cast<Ink>(FirstRampIndex + step);
      bestDistance = std::abs(RampLevel(step) - grey);
    }
  }
  return best;
}

}  // namespace

int GreyOf(standin::Rgb colour) {
  const int red = standin::RedOf(colour);
  const int green = standin::GreenOf(colour);
  const int blue = standin::BlueOf(colour);
  return (2126 * red + 7152 * green + 722 * blue + 5000) / 10000;
}

Ink InkOf(standin::Rgb colour, ColourDepth depth) {
  if (depth == ColourDepth::Direct) {
    return colour;
  }
  const bool lit = colour != 0;
  const int grey = GreyOf(colour);
  switch (depth) {
    case ColourDepth::Colours256:
      return lit ? NearestLit256(grey) : FirstCubeIndex;
    case ColourDepth::Colours16: {
      if (!lit) {
        return 0;
      }
      Ink best = 1;
      for (Ink level = 2; level < 4; ++level) {
        if (std::abs(SixteenLevels[level] - grey) < std::abs(SixteenLevels[best] - grey)) {
          best = level;
        }
      }
      return best;
    }
    default:
      return lit ? 1 : 0;
  }
}

bool BackgroundShows(Ink ink, ColourDepth depth) {
  return depth != ColourDepth::Colours16 || ink == 0 || ink == LightGrey;
}

Ink BackgroundInk(Ink ink, ColourDepth depth) {
  if (BackgroundShows(ink, depth)) {
    return ink;
  }
  return LightGrey;
}

void AppendInk(Ink ink, bool foreground, ColourDepth depth, std::string& out) {
  switch (depth) {
    case ColourDepth::Direct:
      out += foreground ? "38;2;" : "48;2;";
      AppendNumber(standin::RedOf(ink), out);
      out += ';';
      AppendNumber(standin::GreenOf(ink), out);
      out += ';';
      AppendNumber(standin::BlueOf(ink), out);
      return;
    case ColourDepth::Colours256:
      out += foreground ? "38;5;" : "48;5;";
      AppendNumber(static_cast<int>(ink), out);
      return;
    case ColourDepth::Colours16:
      AppendNumber(foreground ? SixteenForeground[ink & 3] : SixteenBackground[ink & 3], out);
      return;
    case ColourDepth::Colours8:
      AppendNumber((foreground ? 30 : 40) + (ink != 0 ? 7 : 0), out);
      return;
    case ColourDepth::Monochrome:
      return;
  }
}

standin::Rgb XtermColour(int index) {
  if (index >= FirstRampIndex) {
    return static_cast<standin::Rgb>(RampLevel(index - FirstRampIndex)) * 0x010101;
  }
  const int cube = index - FirstCubeIndex;
  const auto level = [](int k) { return static_cast<standin::Rgb>(CubeLevels[k]); };
  return level(cube / 36) << 16 | level(cube / 6 % 6) << 8 | level(cube % 6);
}

}  // namespace host
