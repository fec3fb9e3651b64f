#include "display/web/page_picture.h"

#include <emscripten.h>

#include <algorithm>
#include <cstdint>
#include <memory>

#include "display/standin/machine.h"
#include "display/standin/picture_fit.h"
#include "display/standin/sharp_scaler.h"
#include "display/standin/standin_display.h"
#include "display/web/page_bridge.h"

namespace web {
namespace {

struct PagePicture {
  standin::SharpScaler scaler;
  // The canvas's pixels as the page puts them: red, green, blue and alpha bytes in order.
  // (An array, where a vector's assign would take more of the page's budget.)
  std::unique_ptr<uint32_t[]> pixels;
  bool fresh = false;
};

PagePicture picture;

// A colour as the canvas's bytes are in WebAssembly's little-endian memory.
constexpr uint32_t CanvasPixelOf(standin::Rgb colour) {
  return 0xFF000000u | uint32_t{standin::BlueOf(colour)} << 16 |
         uint32_t{standin::GreenOf(colour)} << 8 | standin::RedOf(colour);
}

// Paints every changed picture pixel and puts the rectangle that holds them all: the changes
// of a frame lie all over it, and one put costs the browser less than many.
void PaintChanges() {
  const standin::Machine& machine = standin::StandInMachine();
  standin::Colours colours = standin::ColoursOf(machine.dac);
  std::transform(colours.begin(), colours.end(), colours.begin(), CanvasPixelOf);
  const standin::Size size = picture.scaler.Picture();
  const auto written = picture.scaler.Scale(machine.frame.data(), colours, picture.pixels.get(),
                                            size.width, standin::FrameWrites());
  if (written.empty()) {
    return;
  }
  int left = size.width;
  int top = size.height;
  int right = 0;
  int bottom = 0;
  for (const standin::Rect& part : written) {
    left = std::min(left, part.x);
    top = std::min(top, part.y);
    right = std::max(right, part.x + part.width);
    bottom = std::max(bottom, part.y + part.height);
  }
  PutPagePicture(picture.pixels.get(), size.width, size.height,
                 standin::Rect{left, top, right - left, bottom - top});
}

}  // namespace

extern "C" EMSCRIPTEN_KEEPALIVE void FitPagePicture(int viewportWidth, int viewportHeight) {
  const standin::Size viewport{viewportWidth, viewportHeight};
  const standin::Rect place =
      standin::Centre(viewport, standin::FitWhole(viewport, standin::AspectStep));
  // Where the picture is a whole multiple of the frame across, the canvas is only as wide as
  // the frame and the browser widens it with hard edges (page.css).
  const standin::Size canvas{place.width % FrameWidth != 0 ? place.width : FrameWidth,
                             std::max(1, place.height)};
  picture.scaler.Layout(canvas);
  picture.pixels.reset(
      new uint32_t[static_cast<size_t>(canvas.width) * static_cast<size_t>(canvas.height)]());
  PlacePagePicture(place, canvas);
  PaintChanges();
}

void NoteFinishedFrame() {
  picture.fresh = true;
}

extern "C" EMSCRIPTEN_KEEPALIVE void PaintPagePicture() {
  if (picture.fresh && picture.pixels) {
    picture.fresh = false;
    PaintChanges();
  }
}

}  // namespace web
