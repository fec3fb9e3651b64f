// Where the picture goes on a terminal of a given size, and at what scale.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "display/standin/machine.h"
#include "display/standin/picture_fit.h"

namespace host {

// In cells, and in pixels where the terminal says (0 where it does not).
struct TerminalSize {
  int columns = 0;
  int rows = 0;
  int width = 0;
  int height = 0;
  bool operator==(const TerminalSize&) const = default;
};

// What the terminal says of its size; the classic 80x24 without pixels when it says nothing.
TerminalSize CurrentSize(int outputFd);

// Beyond this a picture would be 40x13 cells, too coarse to be worth showing.
constexpr int CoarsestScale = 8;

// Cells taken by the picture at a scale.
constexpr int PictureColumns(int scale) {
  return (FrameWidth + scale - 1) / scale;
}
constexpr int PictureRows(int scale) {
  return (FrameHeight + 2 * scale - 1) / (2 * scale);
}

// A picture of the frame on a terminal: its scale, and the cells it takes, counted from 0 at the
// top left.
struct TerminalPicture {
  int scale = 1;
  standin::Rect cells;
  bool operator==(const TerminalPicture&) const = default;
};

// The finest scale at which the picture fits the terminal's cells, centred; none when even the
// coarsest does not fit.
std::optional<TerminalPicture> FitCells(int terminalColumns, int terminalRows);

// The text shown instead of the picture on a terminal too small for it, saying the size needed,
// placed by PlaceNote.
std::string TooSmallNote(TerminalSize size);

// The text broken into lines of at most width characters, at spaces where it can and inside
// a word only when the word alone is wider than that.
std::vector<std::string> WrapText(const std::string& text, int width);

// The sequences that write the wrapped text from the top left, one cursor move a line, so
// nothing depends on how the terminal wraps or scrolls; lines past the last row are left out.
std::string PlaceNote(const std::string& text, int columns, int rows);

}  // namespace host
