#include "display/host/presenters/window_keys.h"

#include <gtest/gtest.h>

namespace host {
namespace {

struct KeyCase {
  const char* pressed;
  SDL_Keycode sym;
  Uint16 mod;
  WindowKey meaning;
};

// The keys the window keeps, each beside a key like it that ends the demo.
const KeyCase KeyCases[] = {
    {"Alt+Enter", SDLK_RETURN, KMOD_LALT, WindowKey::ToggleFullscreen},
    {"Alt+keypad Enter", SDLK_KP_ENTER, KMOD_RALT, WindowKey::ToggleFullscreen},
    {"Enter", SDLK_RETURN, KMOD_NONE, WindowKey::Keystroke},
    {"F11", SDLK_F11, KMOD_NONE, WindowKey::ToggleFullscreen},
    {"Shift+F11", SDLK_F11, KMOD_LSHIFT, WindowKey::ToggleFullscreen},
    {"F10", SDLK_F10, KMOD_NONE, WindowKey::Keystroke},
    {"F12", SDLK_F12, KMOD_NONE, WindowKey::Keystroke},
    {"Ctrl+F5", SDLK_F5, KMOD_LCTRL, WindowKey::Screenshot},
    {"F5", SDLK_F5, KMOD_NONE, WindowKey::Keystroke},
    {"Ctrl+C", SDLK_c, KMOD_RCTRL, WindowKey::CtrlBreak},
    {"Ctrl+Pause", SDLK_PAUSE, KMOD_LCTRL, WindowKey::CtrlBreak},
    {"C", SDLK_c, KMOD_NONE, WindowKey::Keystroke},
    {"Left Shift", SDLK_LSHIFT, KMOD_LSHIFT, WindowKey::Ignored},
    {"Caps Lock", SDLK_CAPSLOCK, KMOD_NONE, WindowKey::Ignored},
};

TEST(MeaningOf, KeepsTheWindowsOwnKeysAndLetsEveryOtherKeyEndTheDemo) {
  for (const KeyCase& key : KeyCases) {
    SDL_Keysym keysym{};
    keysym.sym = key.sym;
    keysym.mod = key.mod;
    EXPECT_EQ(MeaningOf(keysym), key.meaning) << key.pressed;
  }
}

}  // namespace
}  // namespace host
