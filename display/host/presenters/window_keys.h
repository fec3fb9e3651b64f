// What a key pressed in the window means: a keystroke for the BIOS buffer, a Ctrl-Break, or one
// of the window's own keys.
#pragma once

#include <SDL.h>

#include <cstdint>

namespace host {

enum class WindowKey {
  Keystroke,         // into the keyboard buffer, as KeystrokeOf has it
  CtrlBreak,         // Ctrl+C, Ctrl+Pause, Ctrl+Cancel
  ToggleFullscreen,  // Alt+Enter, F11
  Screenshot,        // Ctrl+F5
  Ignored,           // a shift key alone: the BIOS keeps those in its flags, not in the buffer
};

WindowKey MeaningOf(const SDL_Keysym& key);

// A BIOS-style keystroke: the scan code over the character, where the key has one in ASCII.
uint16_t KeystrokeOf(const SDL_Keysym& key);

}  // namespace host
