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
  Ignored,           // a shift key alone (the BIOS keeps those in its flags), or a repeat of
                     // one of the window's own keys
};

// A key held down comes again and again, as the keyboard repeats it: into the buffer each
// time, as the BIOS has it, but the window's own keys act once a press.
WindowKey MeaningOf(const SDL_Keysym& key, bool repeated);

// A BIOS-style keystroke: the scan code over the character, where the key has one in ASCII.
uint16_t KeystrokeOf(const SDL_Keysym& key);

}  // namespace host
