#include "display/host/presenters/terminal_cells.h"
#include "display/host/presenters/terminal_sequences.h"

#include <algorithm>

namespace host {
namespace {

constexpr const char* UpperHalf = "\u2580";
constexpr const char* LowerHalf = "\u2584";
constexpr const char* FullBlock = "\u2588";

// Orders colours by how bright they look; equally bright ones by their value, so the choice
// never depends on where in a block a pixel lies. Black alone is 0.
uint64_t BrightnessKey(standin::Rgb colour) {
  return static_cast<uint64_t>(GreyOf(colour)) << 24 | colour;
}

// The colours the terminal draws with, as far as this update has set them. In monochrome the
// foreground is lit and the background dark, or the other way round in reverse video.
struct Pen {
  ColourDepth depth;
  std::optional<Ink> foreground;
  std::optional<Ink> background;

  // Sets, in one sequence, those of the wanted colours that differ; none wanted means any.
  void Use(std::optional<Ink> wantedForeground, std::optional<Ink> wantedBackground,
           std::string& out) {
    if (depth == ColourDepth::Monochrome) {
      UseMonochrome(wantedBackground ? *wantedBackground != 0 : *wantedForeground == 0, out);
      return;
    }
    const bool setForeground = wantedForeground && foreground != wantedForeground;
    const bool setBackground = wantedBackground && background != wantedBackground;
    if (!setForeground && !setBackground) {
      return;
    }
    out += "\x1b[";
    if (setForeground) {
      AppendInk(*wantedForeground, true, depth, out);
      foreground = wantedForeground;
    }
    if (setBackground) {
      if (setForeground) {
        out += ';';
      }
      AppendInk(*wantedBackground, false, depth, out);
      background = wantedBackground;
    }
    out += 'm';
  }

  void UseMonochrome(bool reverse, std::string& out) {
    const Ink lit = reverse ? 0 : 1;
    if (foreground == lit && background == 1 - lit) {
      return;
    }
    out += reverse ? "\x1b[0;7m" : "\x1b[0m";
    foreground = lit;
    background = 1 - lit;
  }

  int ChangesFor(Ink wantedForeground, Ink wantedBackground) const {
    return (foreground != wantedForeground ? 1 : 0) + (background != wantedBackground ? 1 : 0);
  }
};

// True when it drew a glyph, which may reach past its cell; a space never does.
bool AppendCell(const Cell& cell, const CellStyle& style, Pen& pen, std::string& out) {
  const ColourDepth depth = style.depth;
  if (cell.upper == cell.lower) {
    // A space rather than a full block in the foreground colour: where a font leaves a gap
    // between lines, the gap shows the background, which must be the cell's colour too.
    if (BackgroundShows(cell.upper, depth) || style.charset == Charset::Ascii) {
      pen.Use(std::nullopt, BackgroundInk(cell.upper, depth), out);
      out += ' ';
      return false;
    }
    pen.Use(cell.upper, BackgroundInk(cell.upper, depth), out);
    out += FullBlock;
    return true;
  }
  // Of the two half blocks, one whose background half the terminal can show exactly, then
  // the one needing the fewer colour changes: most cells of a dot cloud are black, and a dot
  // usually needs only its own grey set.
  const bool upperExact = BackgroundShows(cell.lower, depth);
  const bool lowerExact = BackgroundShows(cell.upper, depth);
  const Ink upperBackground = BackgroundInk(cell.lower, depth);
  const Ink lowerBackground = BackgroundInk(cell.upper, depth);
  const bool lowerHalf = upperExact != lowerExact ? lowerExact
                                                  : pen.ChangesFor(cell.lower, lowerBackground) <
                                                        pen.ChangesFor(cell.upper, upperBackground);
  if (lowerHalf) {
    pen.Use(cell.lower, lowerBackground, out);
    out += LowerHalf;
  } else {
    pen.Use(cell.upper, upperBackground, out);
    out += UpperHalf;
  }
  return true;
}

}  // namespace

void MapFrame(const uint8_t* frame, const standin::Colours& colours, int scale,
              const CellStyle& style, std::vector<Cell>& cells) {
  const int columns = PictureColumns(scale);
  const int halves = 2 * PictureRows(scale);
  std::array<uint64_t, DacEntries> keys{};
  for (int i = 0; i < DacEntries; ++i) {
    keys[i] = BrightnessKey(colours[i]);
  }
  std::vector<uint64_t> brightest(static_cast<size_t>(columns) * halves, 0);
  for (int y = 0; y < FrameHeight; ++y) {
    uint64_t* half = brightest.data() + static_cast<size_t>(y / scale) * columns;
    const uint8_t* row = frame + y * FrameWidth;
    for (int x = 0; x < FrameWidth; ++x) {
      uint64_t& slot = half[x / scale];
      slot = std::max(slot, keys[row[x]]);
    }
  }
  const bool wholeCells = style.charset == Charset::Ascii;
  cells.resize(static_cast<size_t>(columns) * (halves / 2));
  for (int row = 0; row < halves / 2; ++row) {
    for (int column = 0; column < columns; ++column) {
      uint64_t upper = brightest[(2 * row) * columns + column];
      uint64_t lower = brightest[(2 * row + 1) * columns + column];
      if (wholeCells) {
        upper = lower = std::max(upper, lower);
      }
      cells[static_cast<size_t>(row) * columns + column] = {
          InkOf(static_cast<standin::Rgb>(upper & 0xFFFFFF), style.depth),
          InkOf(static_cast<standin::Rgb>(lower & 0xFFFFFF), style.depth)};
    }
  }
}

void CellScreen::Forget(const TerminalPicture& layout, const CellStyle& style) {
  layout_ = layout;
  style_ = style;
  shown_.assign(static_cast<size_t>(layout.cells.width) * layout.cells.height, Cell{});
  known_ = false;
}

void CellScreen::Update(const std::vector<Cell>& wanted, std::string& out) {
  if (wanted.size() != shown_.size()) {
    return;
  }
  const int columns = layout_.cells.width;
  const int rows = layout_.cells.height;
  redraw_.assign(wanted.size(), known_ ? 0 : 1);
  if (known_) {
    for (int row = 0; row < rows; ++row) {
      for (int column = 0; column < columns; ++column) {
        const size_t index = static_cast<size_t>(row) * columns + column;
        if (shown_[index] == wanted[index]) {
          continue;
        }
        for (int near = std::max(0, row - 1); near <= std::min(rows - 1, row + 1); ++near) {
          const size_t first = static_cast<size_t>(near) * columns;
          std::fill(redraw_.begin() + static_cast<ptrdiff_t>(first + std::max(0, column - 1)),
                    redraw_.begin() + static_cast<ptrdiff_t>(first + std::min(columns, column + 2)),
                    1);
        }
      }
    }
  }
  Pen pen{style_.depth, std::nullopt, std::nullopt};
  // Where the cursor is after this update's last cell, once it has placed one.
  int cursorRow = -1;
  int cursorColumn = -1;
  const auto moveTo = [&](int screenRow, int screenColumn) {
    if (screenRow != cursorRow || screenColumn < cursorColumn) {
      AppendCursorTo(screenRow, screenColumn, out);
    } else if (screenColumn > cursorColumn) {
      AppendCursorForward(screenColumn - cursorColumn, out);
    }
    cursorRow = screenRow;
    cursorColumn = screenColumn + 1;
  };
  for (int row = 0; row < rows; ++row) {
    // A glyph drawn again may reach into the cell after it as before, over what that cell
    // drew since; so drawing goes on to the right until a cell that is a space, as it would in
    // a redraw of the whole line.
    bool reaching = false;
    for (int column = 0; column < columns; ++column) {
      const size_t index = static_cast<size_t>(row) * columns + column;
      if (redraw_[index] == 0 && !reaching) {
        continue;
      }
      moveTo(layout_.cells.y + row, layout_.cells.x + column);
      reaching = AppendCell(wanted[index], style_, pen, out);
      shown_[index] = wanted[index];
    }
    // Past the picture's last column, the terminal's own background; a centred picture has
    // a column there whenever it has one on its left.
    if (reaching && layout_.cells.x > 0) {
      moveTo(layout_.cells.y + row, layout_.cells.x + columns);
      out += "\x1b[0m ";
      pen = Pen{style_.depth, std::nullopt, std::nullopt};
    }
  }
  known_ = true;
}

}  // namespace host
