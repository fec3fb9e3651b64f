#include "display/host/presenters/terminal_layout.h"
#include "display/host/presenters/terminal_sequences.h"

#include <sys/ioctl.h>

#include <algorithm>
#include <cstdio>

namespace host {

TerminalSize CurrentSize(int outputFd) {
  winsize size{};
  if (ioctl(outputFd, TIOCGWINSZ, &size) != 0 || size.ws_col == 0 || size.ws_row == 0) {
    return {80, 24, 0, 0};  // a terminal that does not say is taken to be the classic size
  }
  return {size.ws_col, size.ws_row, size.ws_xpixel, size.ws_ypixel};
}

std::optional<TerminalPicture> FitCells(int terminalColumns, int terminalRows) {
  const standin::Size terminal{terminalColumns, terminalRows};
  for (int scale = 1; scale <= CoarsestScale; ++scale) {
    const standin::Size picture{PictureColumns(scale), PictureRows(scale)};
    if (picture.width <= terminal.width && picture.height <= terminal.height) {
      return TerminalPicture{scale, standin::Centre(terminal, picture)};
    }
  }
  return std::nullopt;
}

std::string TooSmallNote(TerminalSize size) {
  char note[160];
  std::snprintf(note, sizeof note,
                "The dots need a terminal of at least %dx%d, and %dx%d to show every pixel; "
                "this one is %dx%d.",
                PictureColumns(CoarsestScale), PictureRows(CoarsestScale), PictureColumns(1),
                PictureRows(1), size.columns, size.rows);
  return PlaceNote(note, size.columns, size.rows);
}

std::vector<std::string> WrapText(const std::string& text, int width) {
  std::vector<std::string> lines;
  const auto limit = static_cast<size_t>(std::max(width, 1));
  std::string line;
  size_t at = 0;
  while (at < text.size()) {
    if (text[at] == ' ') {
      ++at;
      continue;
    }
    size_t end = text.find(' ', at);
    if (end == std::string::npos) {
      end = text.size();
    }
    std::string word = text.substr(at, end - at);
    at = end;
    while (!word.empty()) {
      const size_t room = line.empty() ? limit : limit - std::min(limit, line.size() + 1);
      if (word.size() <= room) {
        line += line.empty() ? word : " " + word;
        word.clear();
      } else if (line.empty()) {
        lines.push_back(word.substr(0, limit));
        word.erase(0, limit);
      } else {
        lines.push_back(line);
        line.clear();
      }
    }
  }
  if (!line.empty()) {
    lines.push_back(line);
  }
  return lines;
}

std::string PlaceNote(const std::string& text, int columns, int rows) {
  std::string out;
  const std::vector<std::string> lines = WrapText(text, columns);
  for (int row = 0; row < rows && row < static_cast<int>(lines.size()); ++row) {
    AppendCursorTo(row, 0, out);
    out += lines[static_cast<size_t>(row)];
  }
  return out;
}

}  // namespace host
