// The frame sharp-scaled into an X window on the processor, for the screensaver's window and for
// ours where OpenGL is done on the processor. The changed pixels travel in the requests
// themselves: with shared memory each put would need a round trip to learn when the server has
// read the image before it may be written again, and that wait costs more than the copy. The
// requests go through XCB, under the Xlib the window belongs to: flushing them writes and reads
// nothing else, where XFlush would also look for input twice a frame.
// Include it last: Xlib defines None, Bool and Status as macros, which would rename words of
// our headers.
#pragma once

#include <X11/Xlib-xcb.h>
#include <X11/Xlib.h>

#include <cstdint>
#include <span>
#include <vector>

#include "display/host/presenters/window_layout.h"
#include "display/standin/machine.h"
#include "display/standin/sharp_scaler.h"

namespace host {

class XPicture {
 public:
  XPicture() = default;
  ~XPicture() { Close(); }
  XPicture(const XPicture&) = delete;
  XPicture& operator=(const XPicture&) = delete;

  // Whether a window of these attributes on that display can be drawn in: 24-bit true colour
  // with 8 bits a channel at byte boundaries, which the scaler's blending takes for granted, in
  // 32-bit pixels in this machine's byte order. Direct colour counts too where the window's
  // colour map is known to be the identity, as SDL makes it for the direct-colour visual it
  // prefers for its windows.
  static bool Suits(Display* display, const XWindowAttributes& attributes,
                    bool identityDirectColour);
  // Draws into that window of the display, which stay the caller's, at the window's size.
  void Open(Display* display, Window window, const XWindowAttributes& attributes, Scaling scaling);
  void Close();

  // The window has a new size: the picture is placed afresh and drawn whole.
  void Resize(Size window);
  // The window was uncovered: the next frame is drawn whole.
  void DrawWholeNext() { whole_ = true; }
  // Shows the frame through the DAC: what changed, or everything when drawn whole. Ends with
  // the requests written to the server. Input is not read, but where the server stopped
  // reading and the write had to wait, XCB took in what came meanwhile.
  void Draw(const standin::Machine& machine);

 private:
  void PutParts(std::span<const Rect> parts);
  // Rows of pixels that follow one another into the window's rectangle at, in as many
  // requests as the server's longest allows.
  void Put(const uint32_t* pixels, const Rect& at);

  xcb_connection_t* connection_ = nullptr;
  xcb_window_t window_ = 0;
  xcb_gcontext_t gc_ = 0;
  uint8_t depth_ = 0;
  // The most bytes of pixels one request may carry.
  uint32_t mostRequestPixelBytes_ = 0;
  Scaling scaling_ = Scaling::Sharp;
  Size size_;
  Rect picture_;
  standin::SharpScaler scaler_;
  std::vector<uint32_t> pixels_;  // the whole window's, written only when it is drawn whole
  // Each changed rectangle is written here on its own and put at once, XCB copying it into
  // the request: a few pixels that stay in the cache, where writing them into the whole
  // window's would reach a new page for every row.
  std::vector<uint32_t> partPixels_;
  bool whole_ = true;
};

}  // namespace host
