// Which of a screen's modes the console takes, and where the picture goes in it: plain
// arithmetic, apart from the devices that report them.
#pragma once

#include <span>

#include "display/host/presenters/window_layout.h"

namespace host {

// A mode as a connector offers it.
struct ConsoleMode {
  Size size;
  bool preferred = false;  // the screen's own size, as it says
};

// The screen's preferred mode; where it names none, the largest, the first of equals. -1 for
// no modes.
int ChooseConsoleMode(std::span<const ConsoleMode> modes);

// Where the picture goes on a console screen of that size: the window's sharp 4:3, centred,
// with black around.
Rect ConsolePictureRect(Size screen);

}  // namespace host
