#include "display/host/presenters/window_keys.h"

#include "display/standin/keystroke_makers.h"

namespace host {
namespace {

bool IsModifierOnly(SDL_Keycode key) {
  switch (key) {
    case SDLK_LSHIFT:
    case SDLK_RSHIFT:
    case SDLK_LCTRL:
    case SDLK_RCTRL:
    case SDLK_LALT:
    case SDLK_RALT:
    case SDLK_LGUI:
    case SDLK_RGUI:
    case SDLK_CAPSLOCK:
    case SDLK_NUMLOCKCLEAR:
    case SDLK_SCROLLLOCK:
    case SDLK_MODE:
      // The BIOS keeps shift states in its flags, not in the keystroke buffer.
      return true;
    default:
      return false;
  }
}

}  // namespace

WindowKey MeaningOf(const SDL_Keysym& key, bool repeated) {
  const bool ctrl = (key.mod & KMOD_CTRL) != 0;
  const bool alt = (key.mod & KMOD_ALT) != 0;
  if (ctrl && (key.sym == SDLK_c || key.sym == SDLK_PAUSE || key.sym == SDLK_CANCEL)) {
    return WindowKey::CtrlBreak;
  }
  // F11 is the desktop's fullscreen key, and DOSBox's is Alt+Enter.
  if (key.sym == SDLK_F11 || (alt && (key.sym == SDLK_RETURN || key.sym == SDLK_KP_ENTER))) {
    return repeated ? WindowKey::Ignored : WindowKey::ToggleFullscreen;
  }
  if (ctrl && key.sym == SDLK_F5) {
    return repeated ? WindowKey::Ignored : WindowKey::Screenshot;
  }
  return IsModifierOnly(key.sym) ? WindowKey::Ignored : WindowKey::Keystroke;
}

uint16_t KeystrokeOf(const SDL_Keysym& key) {
  const uint8_t character = key.sym > 0 && key.sym < 128 ? static_cast<uint8_t>(key.sym) : 0;
  return standin::KeystrokeOf(static_cast<uint8_t>(key.scancode & 0xFF), character);
}

}  // namespace host
