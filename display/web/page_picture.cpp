#include "display/web/page_picture.h"

#include <algorithm>
#include <array>
#include <vector>

#include "display/host/presenters/sharp_scaler.h"
#include "display/standin/machine.h"
#include "display/standin/standin_display.h"

namespace {

// Every put costs the browser a fixed amount as well as its pixels: the parts written go into
// the canvas gathered band by band.
constexpr int BandRows = 64;
constexpr size_t MostBands = 64;  // 4096 device pixels high

struct PagePicture {
  host::SharpScaler scaler;
  host::Size size;
  std::vector<uint32_t> pixels;
  std::array<host::Rect, MostBands> bands{};
  // Where the pixels are, how many rectangles follow, then each as left, top, width, height.
  std::array<int32_t, 2 + 4 * MostBands> answer{};
};

PagePicture picture;

// A canvas's pixels are red, green, blue and alpha in memory order: a little-endian word holds
// them the other way round from standin::Rgb.
standin::Colours CanvasColoursOf(const standin::Colours& colours) {
  constexpr uint32_t Opaque = 0xFF000000u;
  standin::Colours canvas{};
  for (size_t i = 0; i < colours.size(); ++i) {
    canvas[i] = Opaque | uint32_t{standin::BlueOf(colours[i])} << 16 |
                uint32_t{standin::GreenOf(colours[i])} << 8 | standin::RedOf(colours[i]);
  }
  return canvas;
}

}  // namespace

extern "C" const int32_t* PaintPagePicture(int32_t width, int32_t height) {
  const host::Size size{std::max(0, width), std::max(0, height)};
  if (size != picture.size || picture.pixels.empty()) {
    picture.size = size;
    picture.pixels.assign(static_cast<size_t>(size.width) * static_cast<size_t>(size.height), 0);
    picture.scaler.Layout(size, host::Scaling::Sharp);
  }
  const standin::Machine& machine = standin::StandInMachine();
  const std::span<const host::Rect> written =
      picture.scaler.Scale(machine.frame.data(), CanvasColoursOf(standin::ColoursOf(machine.dac)),
                           picture.pixels.data(), size.width);
  const size_t count = host::GatherIntoBands(written, BandRows, picture.bands);
  picture.answer[0] = static_cast<int32_t>(reinterpret_cast<uintptr_t>(picture.pixels.data()));
  picture.answer[1] = static_cast<int32_t>(count);
  for (size_t i = 0; i < count; ++i) {
    const host::Rect& band = picture.bands[i];
    picture.answer[2 + 4 * i] = band.x;
    picture.answer[3 + 4 * i] = band.y;
    picture.answer[4 + 4 * i] = band.width;
    picture.answer[5 + 4 * i] = band.height;
  }
  return picture.answer.data();
}
