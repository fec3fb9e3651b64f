#include "display/host/presenters/window_connection.h"

#include <SDL_syswm.h>
#include <poll.h>

#include <ctime>

#include "display/standin/retrace_schedule.h"

namespace host {

int ConnectionOf(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (SDL_GetWindowWMInfo(window, &info) == SDL_TRUE && info.subsystem == SDL_SYSWM_X11) {
    return ConnectionNumber(info.info.x11.display);
  }
  return -1;
}

bool IsReadable(int connection) {
  pollfd readable{connection, POLLIN, 0};
  return poll(&readable, 1, 0) != 0;
}

bool InputWaits(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11) {
    return true;
  }
  // XPending takes in what XCB holds and what the connection has, in two reads.
  Display* display = info.info.x11.display;
  return XPending(display) > 0 || SDL_HasEvents(SDL_FIRSTEVENT, SDL_LASTEVENT) == SDL_TRUE;
}

bool AwaitConnection(int connection, int64_t wakeBy) {
  const int64_t left = wakeBy - standin::MonotonicNanos();
  if (left <= 0) {
    return true;
  }
  pollfd readable{connection, POLLIN, 0};
  const timespec timeout{static_cast<time_t>(left / 1'000'000'000),
                         static_cast<long>(left % 1'000'000'000)};
  return ppoll(&readable, 1, &timeout, nullptr) != 0;
}

}  // namespace host
