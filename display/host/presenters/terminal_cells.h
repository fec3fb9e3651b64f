// The mode 13h frame as terminal character cells, and the escape sequences that bring a
// terminal from the cells it shows to the cells wanted.
//
// With UTF-8 every cell is a half block: its upper half one colour, its lower half another. At
// scale 1 a half is one pixel, so 320x100 cells show the frame exactly. A terminal too small for
// that gets a coarser scale, where each half stands for a square of scale x scale pixels and shows
// the brightest of them: a lit pixel can never vanish behind the black around it, and a dot on its
// own keeps its own grey. Half blocks rather than braille 2x4 cells, because a braille cell has
// a single colour for its eight dots, so two dots of different depth in one cell would share a
// grey; and ▀ ▄ are in the Linux console's font and nearly every other, braille often is not.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "display/host/presenters/terminal_layout.h"
#include "display/host/presenters/terminal_palette.h"
#include "display/standin/machine.h"

namespace host {

struct Cell {
  Ink upper = 0;
  Ink lower = 0;
  bool operator==(const Cell&) const = default;
};

struct CellStyle {
  ColourDepth depth = ColourDepth::Direct;
  Charset charset = Charset::Utf8;
  bool operator==(const CellStyle&) const = default;
};

// The cells of the frame at a scale, row by row: PictureColumns x PictureRows of them.
void MapFrame(const uint8_t* frame, const standin::Colours& colours, int scale,
              const CellStyle& style, std::vector<Cell>& cells);

// What the terminal shows of the picture, so that only the cells that change are sent.
class CellScreen {
 public:
  // The terminal shows nothing known: the next update sends every cell.
  void Forget(const TerminalPicture& layout, const CellStyle& style);
  const TerminalPicture& Layout() const { return layout_; }
  // Appends to out the cursor moves, colours and characters that turn what is shown into
  // wanted, which then is what is shown. Assumes nothing about the cursor or the colours
  // the terminal has beforehand. Next to each changed cell the unchanged ones are drawn again
  // too: a terminal whose font draws a block a pixel past its cell would otherwise leave a
  // streak there, which no later frame would clear.
  void Update(const std::vector<Cell>& wanted, std::string& out);

 private:
  TerminalPicture layout_;
  CellStyle style_;
  std::vector<uint8_t> redraw_;
  std::vector<Cell> shown_;
  bool known_ = false;
};

}  // namespace host
