#include "display/host/presenters/terminal_cells.h"

#include <algorithm>
#include <optional>

namespace host {
namespace {

constexpr const char* UpperHalf = "\u2580";
constexpr const char* LowerHalf = "\u2584";

// Orders colours by how bright they look (Rec. 709 weights); equally bright ones by their
// value, so the choice never depends on where in a block a pixel lies. Black alone is 0.
uint64_t BrightnessKey(Rgb colour) {
  const uint64_t red = colour >> 16 & 0xFF;
  const uint64_t green = colour >> 8 & 0xFF;
  const uint64_t blue = colour & 0xFF;
  return (2126 * red + 7152 * green + 722 * blue) << 24 | colour;
}

void AppendNumber(int value, std::string& out) {
  out += std::to_string(value);
}

void AppendColour(const char* which, Rgb colour, std::string& out) {
  out += which;
  AppendNumber(static_cast<int>(colour >> 16 & 0xFF), out);
  out += ';';
  AppendNumber(static_cast<int>(colour >> 8 & 0xFF), out);
  out += ';';
  AppendNumber(static_cast<int>(colour & 0xFF), out);
}

// The colours the terminal draws with, as far as this update has set them.
struct Pen {
  std::optional<Rgb> foreground;
  std::optional<Rgb> background;

  // Sets, in one sequence, those of the wanted colours that differ; none wanted means any.
  void Use(std::optional<Rgb> wantedForeground, std::optional<Rgb> wantedBackground,
           std::string& out) {
    const bool setForeground = wantedForeground && foreground != wantedForeground;
    const bool setBackground = wantedBackground && background != wantedBackground;
    if (!setForeground && !setBackground) {
      return;
    }
    out += "\x1b[";
    if (setForeground) {
      AppendColour("38;2;", *wantedForeground, out);
      foreground = wantedForeground;
    }
    if (setBackground) {
      if (setForeground) {
        out += ';';
      }
      AppendColour("48;2;", *wantedBackground, out);
      background = wantedBackground;
    }
    out += 'm';
  }

  int ChangesFor(Rgb wantedForeground, Rgb wantedBackground) const {
    return (foreground != wantedForeground ? 1 : 0) + (background != wantedBackground ? 1 : 0);
  }
};

// Of the two half blocks that draw a two-coloured cell, the one needing the fewer colour
// changes: most cells of a dot cloud are black, and a dot usually needs only its own grey set.
void AppendCell(const Cell& cell, Pen& pen, std::string& out) {
  if (cell.upper == cell.lower) {
    // A space rather than a full block in the foreground colour: where a font leaves a gap
    // between lines, the gap shows the background, which must be the cell's colour too.
    pen.Use(std::nullopt, cell.upper, out);
    out += ' ';
    return;
  }
  if (pen.ChangesFor(cell.lower, cell.upper) < pen.ChangesFor(cell.upper, cell.lower)) {
    pen.Use(cell.lower, cell.upper, out);
    out += LowerHalf;
  } else {
    pen.Use(cell.upper, cell.lower, out);
    out += UpperHalf;
  }
}

}  // namespace

Colours ColoursOf(const Dac& dac) {
  Colours colours{};
  for (int i = 0; i < DacEntries; ++i) {
    const auto& entry = dac.Entry(i);
    colours[i] = Rgb{WidenComponent(entry[0])} << 16 | Rgb{WidenComponent(entry[1])} << 8 |
                 WidenComponent(entry[2]);
  }
  return colours;
}

void MapFrame(const uint8_t* frame, const Colours& colours, int scale, std::vector<Cell>& cells) {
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
  cells.resize(static_cast<size_t>(columns) * (halves / 2));
  for (int row = 0; row < halves / 2; ++row) {
    for (int column = 0; column < columns; ++column) {
      const auto upper = static_cast<Rgb>(brightest[(2 * row) * columns + column] & 0xFFFFFF);
      const auto lower = static_cast<Rgb>(brightest[(2 * row + 1) * columns + column] & 0xFFFFFF);
      cells[static_cast<size_t>(row) * columns + column] = Cell{upper, lower};
    }
  }
}

void CellScreen::Forget(const CellLayout& layout) {
  layout_ = layout;
  shown_.assign(static_cast<size_t>(layout.columns) * layout.rows, Cell{});
  known_ = false;
}

void CellScreen::Update(const std::vector<Cell>& wanted, std::string& out) {
  if (wanted.size() != shown_.size()) {
    return;
  }
  Pen pen;
  // Where the cursor is after this update's last cell, once it has placed one.
  int cursorRow = -1;
  int cursorColumn = -1;
  for (int row = 0; row < layout_.rows; ++row) {
    for (int column = 0; column < layout_.columns; ++column) {
      const size_t index = static_cast<size_t>(row) * layout_.columns + column;
      if (known_ && shown_[index] == wanted[index]) {
        continue;
      }
      const int screenRow = layout_.top + row;
      const int screenColumn = layout_.left + column;
      if (screenRow != cursorRow || screenColumn < cursorColumn) {
        out += "\x1b[";
        AppendNumber(screenRow + 1, out);
        out += ';';
        AppendNumber(screenColumn + 1, out);
        out += 'H';
      } else if (screenColumn > cursorColumn) {
        out += "\x1b[";
        AppendNumber(screenColumn - cursorColumn, out);
        out += 'C';
      }
      AppendCell(wanted[index], pen, out);
      shown_[index] = wanted[index];
      cursorRow = screenRow;
      cursorColumn = screenColumn + 1;
    }
  }
  known_ = true;
}

}  // namespace host
