#include "display/web/page_picture.h"

#include <emscripten.h>

#include <algorithm>
#include <cstdint>
#include <vector>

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
  std::vector<uint32_t> pixels;
  bool fresh = false;
};

PagePicture picture;

// A colour as the canvas's bytes are in WebAssembly's little-endian memory.
constexpr uint32_t CanvasPixelOf(standin::Rgb colour) {
  return 0xFF000000u | uint32_t{standin::BlueOf(colour)} << 16 |
         uint32_t{standin::GreenOf(colour)} << 8 | standin::RedOf(colour);
}

// Paints every changed picture pixel and puts each rectangle the scaler wrote: a few hundred
// small puts cost the browser less than the one rectangle around them all, which is nearly the
// whole picture (bench/page_cost.py).
void PaintChanges() {
  const standin::Machine& machine = standin::StandInMachine();
  standin::Colours colours = standin::ColoursOf(machine.dac);
  std::transform(colours.begin(), colours.end(), colours.begin(), CanvasPixelOf);
  const standin::Size size = picture.scaler.Picture();
  const auto written = picture.scaler.Scale(machine.frame.data(), colours, picture.pixels.data(),
                                            size.width, standin::FrameWrites());
  PutPagePicture(picture.pixels.data(), size.width, size.height, written);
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
  picture.pixels.assign(static_cast<size_t>(canvas.width) * static_cast<size_t>(canvas.height), 0);
  PlacePagePicture(place, canvas);
  PaintChanges();
}

void NoteFinishedFrame() {
  picture.fresh = true;
}

extern "C" EMSCRIPTEN_KEEPALIVE void PaintPagePicture() {
  if (picture.fresh && !picture.pixels.empty()) {
    picture.fresh = false;
    PaintChanges();
  }
}

}  // namespace web
