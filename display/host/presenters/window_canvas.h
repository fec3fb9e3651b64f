// How the frame reaches the window's pixels, by one of two paths: a renderer that the graphics
// hardware runs, or the window's own pixels scaled by us where OpenGL is done on the processor,
// sent with Xlib on X11 and through SDL's window surface elsewhere.
#pragma once

#include <SDL.h>

#include <memory>
#include <string>
#include <vector>

#include "display/host/presenters/window_layout.h"
#include "display/standin/machine.h"
#include "display/standin/sharp_scaler.h"

namespace host {

class XPicture;

class WindowCanvas {
 public:
  WindowCanvas();
  ~WindowCanvas();
  WindowCanvas(const WindowCanvas&) = delete;
  WindowCanvas& operator=(const WindowCanvas&) = delete;

  // Chooses the path for the window. A renderer asked for by name (SDL_RENDER_DRIVER) is taken
  // as it is. False when neither path works.
  bool Open(SDL_Window* window, Scaling scaling);
  void Close();

  // Whether a present waits for the monitor's refresh.
  bool Vsync() const { return vsync_; }
  // Presents stop waiting for the refresh; false when the renderer would not.
  bool StopVsync();
  // The path taken, for the statistics line.
  const std::string& Way() const { return way_; }

  // The window has a new size (or goes fullscreen): the picture is placed afresh.
  void Relayout() { laidOut_ = false; }
  // The window was uncovered.
  void Redraw();
  // Shows the frame through the DAC, scaled into the window.
  void Draw(const standin::Machine& machine);
  // Whether Draw leaves where input may wait as it was: it reads nothing from the connection
  // and puts nothing into Xlib's or SDL's queues. (A write that must wait for the server to
  // read lets XCB take in what comes meanwhile; the window looks for input every so often
  // whatever it knows.)
  bool DrawLeavesInput() const { return xPicture_ != nullptr; }

 private:
  bool UseXPicture();
  bool UseWindowSurface();
  void LayOut();
  void DestroyTextures();
  void DrawSurface(const standin::Machine& machine);
  void DrawRendered(const standin::Machine& machine);

  SDL_Window* window_ = nullptr;
  Scaling scaling_ = Scaling::Sharp;
  bool vsync_ = false;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* texture_ = nullptr;
  SDL_Texture* steps_ = nullptr;  // the frame blown up by whole steps
  bool targets_ = false;
  std::unique_ptr<XPicture> xPicture_;
  SDL_Surface* surface_ = nullptr;
  standin::SharpScaler scaler_;
  bool wholeSurface_ = true;
  std::vector<SDL_Rect> rects_;
  std::string way_;
  bool laidOut_ = false;
  Rect picture_;
};

}  // namespace host
