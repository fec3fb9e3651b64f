#include "display/host/presenters/wayland_seat.h"

#include <wayland-client.h>

#include <cstring>

namespace host {
namespace {

void NoteGlobal(void* data, wl_registry*, uint32_t, const char* interface, uint32_t) {
  if (std::strcmp(interface, "wl_seat") == 0) {
    *static_cast<bool*>(data) = true;
  }
}

void ForgetGlobal(void*, wl_registry*, uint32_t) {}

}  // namespace

std::string AskWaylandForSeat(const char* name) {
  wl_display* display = wl_display_connect(name);
  if (display == nullptr) {
    return "no answer";
  }
  bool seat = false;
  static const wl_registry_listener Listener{NoteGlobal, ForgetGlobal};
  wl_registry* registry = wl_display_get_registry(display);
  const bool answered = registry != nullptr &&
                        wl_registry_add_listener(registry, &Listener, &seat) == 0 &&
                        wl_display_roundtrip(display) >= 0;
  if (registry != nullptr) {
    wl_registry_destroy(registry);
  }
  wl_display_disconnect(display);
  if (!answered) {
    return "no answer";
  }
  return seat ? "" : "no seat";
}

}  // namespace host
