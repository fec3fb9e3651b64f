#include "display/web/page_picture.h"

#include <algorithm>
#include <array>
#include <vector>

#include "display/host/machine.h"
#include "display/host/presenters/sharp_scaler.h"
#include "display/web/web_display.h"

namespace {

// The parts written are put into the canvas band by band, each band's parts as one rectangle:
// every put costs the browser a fixed amount as well as its pixels, and one for each dot would
// cost more than the whole picture.
constexpr int BandRows = 64;
constexpr int MostBands = 64;  // 4096 device pixels high

struct PagePicture {
  host::SharpScaler scaler;
  host::Size size;
  std::vector<uint32_t> pixels;
  // Where the pixels are, how many rectangles follow, then each as left, top, width, height.
  std::array<int32_t, 2 + 4 * MostBands> answer{};
};

PagePicture picture;

// A canvas's pixels are red, green, blue and alpha in memory order: a little-endian word holds
// them the other way round from host::Rgb.
host::Colours CanvasColoursOf(const host::Colours& colours) {
  constexpr uint32_t Opaque = 0xFF000000u;
  host::Colours canvas{};
  for (size_t i = 0; i < colours.size(); ++i) {
    canvas[i] = Opaque | uint32_t{host::BlueOf(colours[i])} << 16 |
                uint32_t{host::GreenOf(colours[i])} << 8 | host::RedOf(colours[i]);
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
  const host::Machine& machine = web::PageMachine();
  const std::vector<host::Rect>& written =
      picture.scaler.Scale(machine.frame.data(), CanvasColoursOf(host::ColoursOf(machine.dac)),
                           picture.pixels.data(), size.width);
  const int bands = std::min(MostBands, (size.height + BandRows - 1) / BandRows);
  std::array<host::Rect, MostBands> band{};
  for (const host::Rect& part : written) {
    for (int b = part.y / BandRows; b < bands && b * BandRows < part.y + part.height; ++b) {
      const int top = std::max(part.y, b * BandRows);
      const int bottom = std::min(part.y + part.height, (b + 1) * BandRows);
      host::Rect& r = band[static_cast<size_t>(b)];
      if (r.width == 0) {
        r = host::Rect{part.x, top, part.width, bottom - top};
        continue;
      }
      const int left = std::min(r.x, part.x);
      const int right = std::max(r.x + r.width, part.x + part.width);
      const int up = std::min(r.y, top);
      const int down = std::max(r.y + r.height, bottom);
      r = host::Rect{left, up, right - left, down - up};
    }
  }
  int count = 0;
  picture.answer[0] = static_cast<int32_t>(reinterpret_cast<uintptr_t>(picture.pixels.data()));
  for (int b = 0; b < bands; ++b) {
    const host::Rect& r = band[static_cast<size_t>(b)];
    if (r.width > 0) {
      int32_t* at = &picture.answer[static_cast<size_t>(2 + 4 * count++)];
      at[0] = r.x;
      at[1] = r.y;
      at[2] = r.width;
      at[3] = r.height;
    }
  }
  picture.answer[1] = count;
  return picture.answer.data();
}
