#include "display/host/presenters/window_chrome.h"

#include "display/host/presenters/window_icon.h"
#include "display/host/program_exit.h"
#include "display/host/screenshot.h"
#include "display/standin/quoted_value.h"

namespace host {

bool IsFullscreen(SDL_Window* window) {
  return (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
}

void ToggleFullscreen(SDL_Window* window) {
  SDL_SetWindowFullscreen(window, IsFullscreen(window) ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
}

bool CursorWhileMoving::Update(SDL_Window* window, int64_t nowNanos) {
  const bool wanted = !IsFullscreen(window) && nowNanos - lastMotion_ < IdleNanos;
  if (wanted == shown_) {
    return false;
  }
  SDL_ShowCursor(wanted ? SDL_ENABLE : SDL_DISABLE);
  shown_ = wanted;
  return true;
}

bool SetIconFrom(SDL_Window* window, const standin::Machine& machine) {
  const auto icon = DrawIcon(machine.frame.data(), standin::ColoursOf(machine.dac));
  if (!icon) {
    return false;
  }
  SDL_Surface* surface =
      SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint32_t*>(icon->data()), IconSize, IconSize,
                                         32, IconSize * 4, SDL_PIXELFORMAT_ARGB8888);
  if (surface != nullptr) {
    SDL_SetWindowIcon(window, surface);
    SDL_FreeSurface(surface);
  }
  return true;
}

std::string TakeScreenshot(const standin::Machine& machine, const std::string& title) {
  std::string path, error;
  const std::string line =
      WriteScreenshot(machine, title, path, error)
          ? "screenshot written to " + standin::QuoteValue(path, standin::QuotedPathCharacters)
          : "no screenshot: " + error;
  SayOnStandardError(line);
  return line;
}

}  // namespace host
