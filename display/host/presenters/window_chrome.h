// What the window does besides showing the picture: fullscreen, the mouse cursor, the icon and
// the screenshot key.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <string>

#include "display/standin/machine.h"

namespace host {

bool IsFullscreen(SDL_Window* window);
// Between the window and the desktop's whole screen.
void ToggleFullscreen(SDL_Window* window);

// The cursor, hidden in fullscreen, and in a window once the mouse has rested a while.
class CursorWhileMoving {
 public:
  // The mouse goes after this long without moving over the window.
  static constexpr int64_t IdleNanos = 2'000'000'000;

  void Moved(int64_t nowNanos) { lastMotion_ = nowNanos; }
  // True when the cursor was shown or hidden.
  bool Update(SDL_Window* window, int64_t nowNanos);

 private:
  int64_t lastMotion_ = 0;
  bool shown_ = true;
};

// The cloud as the window's icon; false while the frame holds none to make one of.
bool SetIconFrom(SDL_Window* window, const standin::Machine& machine);

// Kept by the host, as DOSBox keeps the same key: the demo goes on, and one line says where it
// went, on standard error and returned for the window to show.
std::string TakeScreenshot(const standin::Machine& machine, const std::string& title);

}  // namespace host
