#include "display/host/presenters/window_keys.h"

#include <gtest/gtest.h>

namespace host {
namespace {

constexpr bool Pressed = false, Repeated = true;

struct KeyCase {
  const char* pressed;
  SDL_Keycode sym;
  Uint16 mod;
  bool repeated;
  WindowKey meaning;
};

// The keys the window keeps, each beside a key like it that ends the demo.
const KeyCase KeyCases[] = {
    {"Alt+Enter", SDLK_RETURN, KMOD_LALT, Pressed, WindowKey::ToggleFullscreen},
    {"Alt+keypad Enter", SDLK_KP_ENTER, KMOD_RALT, Pressed, WindowKey::ToggleFullscreen},
    {"Enter", SDLK_RETURN, KMOD_NONE, Pressed, WindowKey::Keystroke},
    {"F11", SDLK_F11, KMOD_NONE, Pressed, WindowKey::ToggleFullscreen},
    {"Shift+F11", SDLK_F11, KMOD_LSHIFT, Pressed, WindowKey::ToggleFullscreen},
    {"F10", SDLK_F10, KMOD_NONE, Pressed, WindowKey::Keystroke},
    {"F12", SDLK_F12, KMOD_NONE, Pressed, WindowKey::Keystroke},
    {"Ctrl+F5", SDLK_F5, KMOD_LCTRL, Pressed, WindowKey::Screenshot},
    {"F5", SDLK_F5, KMOD_NONE, Pressed, WindowKey::Keystroke},
    {"Ctrl+C", SDLK_c, KMOD_RCTRL, Pressed, WindowKey::CtrlBreak},
    {"Ctrl+Pause", SDLK_PAUSE, KMOD_LCTRL, Pressed, WindowKey::CtrlBreak},
    {"C", SDLK_c, KMOD_NONE, Pressed, WindowKey::Keystroke},
    {"Left Shift", SDLK_LSHIFT, KMOD_LSHIFT, Pressed, WindowKey::Ignored},
    {"Caps Lock", SDLK_CAPSLOCK, KMOD_NONE, Pressed, WindowKey::Ignored},
    // Held down: the window's own keys act once, a keystroke repeats as the BIOS repeats it.
    {"F11 held", SDLK_F11, KMOD_NONE, Repeated, WindowKey::Ignored},
    {"Alt+Enter held", SDLK_RETURN, KMOD_LALT, Repeated, WindowKey::Ignored},
    {"Ctrl+F5 held", SDLK_F5, KMOD_LCTRL, Repeated, WindowKey::Ignored},
    {"C held", SDLK_c, KMOD_NONE, Repeated, WindowKey::Keystroke},
    {"Ctrl+C held", SDLK_c, KMOD_LCTRL, Repeated, WindowKey::CtrlBreak},
};

TEST(MeaningOf, KeepsTheWindowsOwnKeysAndLetsEveryOtherKeyEndTheDemo) {
  for (const KeyCase& key : KeyCases) {
    SDL_Keysym keysym{};
    keysym.sym = key.sym;
    keysym.mod = key.mod;
    EXPECT_EQ(MeaningOf(keysym, key.repeated), key.meaning) << key.pressed;
  }
}

}  // namespace
}  // namespace host
