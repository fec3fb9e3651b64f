#include "display/host/presenters/terminal_layout.h"

#include <sys/ioctl.h>

#include <algorithm>
#include <cstdio>

namespace host {

TerminalSize CurrentSize(int outputFd) {
  winsize size{};
  if (ioctl(outputFd, TIOCGWINSZ, &size) != 0 || size.ws_col == 0 || size.ws_row == 0) {
    return {80, 24};  // a terminal that does not say is taken to be the classic size
  }
  return {size.ws_col, size.ws_row};
}

std::optional<CellLayout> FitPicture(int terminalColumns, int terminalRows) {
  for (int scale = 1; scale <= CoarsestScale; ++scale) {
    const int columns = PictureColumns(scale);
    const int rows = PictureRows(scale);
    if (columns <= terminalColumns && rows <= terminalRows) {
      return CellLayout{scale, columns, rows, (terminalColumns - columns) / 2,
                        (terminalRows - rows) / 2};
    }
  }
  return std::nullopt;
}

std::string TooSmallNote(TerminalSize size) {
  char note[120];
  const int length = std::snprintf(
      note, sizeof note, "The dots need a terminal of at least %dx%d; this one is %dx%d.",
      PictureColumns(CoarsestScale), PictureRows(CoarsestScale), size.columns, size.rows);
  return std::string(note, static_cast<size_t>(std::clamp(
                               length, 0, std::min<int>(size.columns, sizeof note - 1))));
}

}  // namespace host
