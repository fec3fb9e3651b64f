// The window system SDL's video runs on, and what it offers: the driver, the desktop the window
// first goes on, and whether OpenGL there is done on the processor.
#pragma once

#include <string>

#include "display/host/presenters/window_layout.h"

namespace host {

// Standard error sent nowhere for as long as this lives: what the libraries say on their way is
// not for the user.
class QuietStandardError {
 public:
  QuietStandardError();
  ~QuietStandardError();
  QuietStandardError(const QuietStandardError&) = delete;
  QuietStandardError& operator=(const QuietStandardError&) = delete;

 private:
  int saved_;
};

// The line for a window SDL could not open, with SDL's own words quoted: they may repeat what
// the environment gave it, SDL_VIDEODRIVER's value among them.
std::string SdlFailure();

// Starts SDL's video on the window system the environment names: Wayland's own driver where
// there is a Wayland display, else X11 (XWayland on a Wayland desktop). Without a window system
// SDL would fall back to drivers that draw nowhere; only a driver asked for by name may do that.
// False with the reason filled in when there is none to start.
bool StartVideo(std::string& whyNot);

// Mesa's rasterisers and other OpenGL done on the processor, in the current context: scaling
// each frame through them costs far more than scaling it ourselves.
bool IsSoftwareOpenGl();

// OpenGL runs on graphics hardware only through a device node of its driver; without one it is
// done on the processor, which need not be asked: loading the OpenGL libraries to ask would
// cost the window a hundred milliseconds and most of its memory.
bool MayHaveGraphicsHardware();

// Where a new window goes: sized from the desktop the pointer is on, centred in its usable area.
Rect FirstPlace();

}  // namespace host
