#include "display/host/presenters/console_layout.h"

namespace host {

int ChooseConsoleMode(std::span<const ConsoleMode> modes) {
  int chosen = -1;
  for (size_t i = 0; i < modes.size(); ++i) {
    if (modes[i].preferred) {
      return static_cast<int>(i);
    }
    const auto area = [](Size size) { return static_cast<long long>(size.width) * size.height; };
    if (chosen < 0 || area(modes[i].size) > area(modes[static_cast<size_t>(chosen)].size)) {
      chosen = static_cast<int>(i);
    }
  }
  return chosen;
}

Rect ConsolePictureRect(Size screen) {
  return PictureRect(screen, Scaling::Sharp);
}

}  // namespace host
