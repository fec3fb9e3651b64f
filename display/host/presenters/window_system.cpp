#include "display/host/presenters/window_system.h"

#include <SDL.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "display/host/presenters/wayland_seat.h"
#include "display/standin/quoted_value.h"

namespace host {

// Redirects descriptor 2 itself, so libraries that write past stdio are silenced too. If either
// descriptor cannot be had, standard error stays as it was.
QuietStandardError::QuietStandardError() : saved_(dup(STDERR_FILENO)) {
  const int nowhere = open("/dev/null", O_WRONLY | O_CLOEXEC);
  if (saved_ >= 0 && nowhere >= 0) {
    std::fflush(stderr);
    dup2(nowhere, STDERR_FILENO);
  }
  if (nowhere >= 0) {
    close(nowhere);
  }
}

QuietStandardError::~QuietStandardError() {
  if (saved_ >= 0) {
    // Text still buffered from the quiet time must go to /dev/null before the real descriptor
    // returns.
    std::fflush(stderr);
    dup2(saved_, STDERR_FILENO);
    close(saved_);
  }
}

std::string SdlFailure() {
  return "cannot open a window (SDL: " + standin::QuoteValue(SDL_GetError()) + ")";
}

bool StartVideo(std::string& whyNot) {
  // The desktop finds the entry, and so the icon and the name, by the window's class (X11) or
  // app_id (Wayland); SDL takes both from these at start. Set by hand, they are left alone.
  setenv("SDL_VIDEO_X11_WMCLASS", DOTCLOUD_APP_ID, 0);
  setenv("SDL_VIDEO_WAYLAND_WMCLASS", DOTCLOUD_APP_ID, 0);
  // SDL reads this variable itself, so a named driver gets one attempt and no fallback to the
  // systems below.
  if (std::getenv("SDL_VIDEODRIVER") != nullptr) {
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
      whyNot = SdlFailure();
      return false;
    }
    return true;
  }
  const struct {
    const char* variable;
    const char* driver;
    const char* what;
  } systems[] = {{"WAYLAND_DISPLAY", "wayland", "the Wayland display "},
                 {"DISPLAY", "x11", "display "}};
  std::string unreachable;
  for (const auto& system : systems) {
    const char* name = std::getenv(system.variable);
    if (name == nullptr) {
      continue;
    }
    // Asked first: SDL's own attempt would crash without a seat.
    const std::string wayland =
        std::string(system.driver) == "wayland" ? AskWaylandForSeat(name) : "";
    // Empty means nothing speaks against trying, as it does for X11, which is not asked. Any other
    // answer skips SDL and moves on to the next system.
    if (wayland.empty()) {
      SDL_SetHint(SDL_HINT_VIDEODRIVER, system.driver);
      if (SDL_Init(SDL_INIT_VIDEO) == 0) {
        return true;
      }
    }
    // Failures add up in order: a seatless wayland-0, then a refused :0, read "cannot open the
    // Wayland display wayland-0 (it has no seat) nor display :0", with the names quoted.
    unreachable += (unreachable.empty() ? "cannot open " : " nor ") + std::string(system.what) +
                   standin::QuoteValue(name) + (wayland == "no seat" ? " (it has no seat)" : "");
  }
  whyNot = unreachable.empty() ? "cannot open a window (DISPLAY and WAYLAND_DISPLAY are unset)"
                               : unreachable;
  return false;
}

bool MayHaveGraphicsHardware() {
  for (const char* device : {"/dev/dri", "/dev/nvidia0", "/dev/nvidiactl"}) {
    if (access(device, F_OK) == 0) {
      return true;
    }
  }
  return false;
}

bool IsSoftwareOpenGl() {
  using GetString = const unsigned char* (*)(unsigned int);
  constexpr unsigned int GlRenderer = 0x1F01;
  if (SDL_GL_GetCurrentContext() == nullptr) {
    return false;
  }
  const auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
  const unsigned char* name = getString != nullptr ? getString(GlRenderer) : nullptr;
  if (name == nullptr) {
    return false;
  }
  const std::string renderer(reinterpret_cast<const char*>(name));
  for (const char* software : {"llvmpipe", "softpipe", "swrast", "Software Rasterizer"}) {
    if (renderer.find(software) != std::string::npos) {
      return true;
    }
  }
  return false;
}

namespace {

// A Wayland compositor tells a client nothing of its panels, so SDL's usable area there is the
// whole output. A top bar's height (GNOME's, weston's) is taken off it, as an X desktop's work
// area takes it off, so that the window, with the title bar it may draw itself, fits below one.
constexpr int WaylandPanelHeight = 32;

}  // namespace

Rect FirstPlace() {
  int display = 0;
  int x = 0, y = 0;
  SDL_GetGlobalMouseState(&x, &y);
  for (int i = 0; i < SDL_GetNumVideoDisplays(); ++i) {
    SDL_Rect bounds{};
    const SDL_Point pointer{x, y};
    if (SDL_GetDisplayBounds(i, &bounds) == 0 && SDL_PointInRect(&pointer, &bounds)) {
      display = i;
      break;
    }
  }
  SDL_Rect usable{};
  if (SDL_GetDisplayUsableBounds(display, &usable) != 0 || usable.w <= 0 || usable.h <= 0) {
    const Size size = FirstWindowSize(Size{standin::AspectWidth * 4, standin::AspectHeight * 4});
    return Rect{SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, size.width, size.height};
  }
  const char* driver = SDL_GetCurrentVideoDriver();
  if (driver != nullptr && std::string(driver) == "wayland") {
    usable.y += WaylandPanelHeight;
    usable.h = std::max(1, usable.h - WaylandPanelHeight);
  }
  const Size size = FirstWindowSize(Size{usable.w, usable.h});
  return Rect{usable.x + (usable.w - size.width) / 2, usable.y + (usable.h - size.height) / 2,
              size.width, size.height};
}

}  // namespace host
