#include "display/host/presenters/terminal_cells.h"

#include "display/host/presenters/terminal_capabilities.h"

#include <gtest/gtest.h>

#include <optional>
#include <random>
#include <string>
#include <vector>

namespace host {
namespace {

constexpr standin::Rgb Black = 0;

standin::Colours GreyColours() {
  standin::Dac dac;
  for (int i = 0; i < DacEntries; ++i) {
    const auto level = static_cast<uint8_t>(i);
    dac.Load(i, level, level, level);
  }
  return standin::ColoursOf(dac);
}

// The colour a cell half shows at a scale, for a frame held as colour indices.
standin::Rgb HalfAt(const std::vector<Cell>& cells, int scale, int column, int half) {
  const Cell& cell = cells[static_cast<size_t>(half / 2) * PictureColumns(scale) + column];
  return half % 2 == 0 ? cell.upper : cell.lower;
}

// Just enough of a terminal to see what the cell updates draw: absolute and forward cursor
// moves, the colours of one depth, and the characters of one character set. Anything else is a
// failure, as is drawing outside the screen: a colour of another depth, a bright background
// at 16 colours, a half block in ASCII.
// The terminal's own colours, which the picture never asks for but may go back to.
constexpr Ink DefaultInk = 0xFFFFFFFF;

class Terminal {
 public:
  Terminal(int columns, int rows, CellStyle style = {})
      : columns_(columns),
        rows_(rows),
        style_(style),
        glyphs_(static_cast<size_t>(columns) * rows) {}

  // Leaves the cursor and colours somewhere arbitrary, as other output would.
  void Disturb(std::mt19937& random) {
    row_ = static_cast<int>(random() % rows_);
    column_ = static_cast<int>(random() % columns_);
    foreground_ = random() & 0xFFFFFF;
    background_ = random() & 0xFFFFFF;
  }

  testing::AssertionResult Apply(const std::string& bytes) {
    written_ = 0;
    writtenAt_.assign(glyphs_.size(), 0);
    size_t at = 0;
    while (at < bytes.size()) {
      if (bytes[at] == '\x1b') {
        const size_t end = bytes.find_first_of("HCm", at);
        if (at + 1 >= bytes.size() || bytes[at + 1] != '[' || end == std::string::npos) {
          return testing::AssertionFailure() << "unexpected escape at byte " << at;
        }
        std::vector<int> numbers;
        std::string number;
        for (size_t i = at + 2; i < end; ++i) {
          const char c = bytes[i];
          if (c == ';') {
            numbers.push_back(number.empty() ? 0 : std::stoi(number));
            number.clear();
          } else if (c >= '0' && c <= '9') {
            number += c;
          } else {
            return testing::AssertionFailure() << "unexpected '" << c << "' at byte " << i;
          }
        }
        numbers.push_back(number.empty() ? 0 : std::stoi(number));
        const char final = bytes[end];
        at = end + 1;
        if (final == 'H') {
          if (numbers.size() != 2) {
            return testing::AssertionFailure() << "cursor position without row and column";
          }
          row_ = numbers[0] - 1;
          column_ = numbers[1] - 1;
        } else if (final == 'C') {
          column_ += numbers[0];
        } else if (!SetColours(numbers)) {
          return testing::AssertionFailure() << "colours not understood at byte " << end;
        }
        continue;
      }
      size_t length = 1;
      char glyph = bytes[at];
      const bool utf8 = style_.charset == Charset::Utf8;
      if (utf8 && bytes.compare(at, 3, "\u2580") == 0) {
        glyph = 'U';
        length = 3;
      } else if (utf8 && bytes.compare(at, 3, "\u2584") == 0) {
        glyph = 'L';
        length = 3;
      } else if (utf8 && bytes.compare(at, 3, "\u2588") == 0) {
        glyph = 'F';
        length = 3;
      } else if (glyph != ' ') {
        return testing::AssertionFailure() << "unexpected byte " << int{glyph} << " at " << at;
      }
      if (row_ < 0 || row_ >= rows_ || column_ < 0 || column_ >= columns_) {
        return testing::AssertionFailure()
               << "drawn outside the screen at row " << row_ << " column " << column_;
      }
      glyphs_[static_cast<size_t>(row_) * columns_ + column_] = {glyph, foreground_, background_};
      ++column_;
      ++written_;
      writtenAt_[static_cast<size_t>(row_) * columns_ + column_ - 1] = 1;
      at += length;
    }
    return testing::AssertionSuccess();
  }

  // The colours a person sees in the upper and lower half of a cell.
  Cell Seen(int column, int row) const {
    const Glyph& g = glyphs_[static_cast<size_t>(row) * columns_ + column];
    switch (g.character) {
      case 'U':
        return {g.foreground, g.background};
      case 'L':
        return {g.background, g.foreground};
      case 'F':
        return {g.foreground, g.foreground};
      default:
        return {g.background, g.background};
    }
  }

  int Written() const { return written_; }
  // Whether the last Apply drew the cell, and whether it is a space in the terminal's own
  // colours.
  bool WrittenAt(int column, int row) const {
    return writtenAt_[static_cast<size_t>(row) * columns_ + column] != 0;
  }
  bool DefaultSpaceAt(int column, int row) const {
    const Glyph& g = glyphs_[static_cast<size_t>(row) * columns_ + column];
    // In monochrome the terminal's own background is what the picture calls dark.
    const Ink own = style_.depth == ColourDepth::Monochrome ? 0 : DefaultInk;
    return g.character == ' ' && g.background == own;
  }
  bool GlyphAt(int column, int row) const {
    return glyphs_[static_cast<size_t>(row) * columns_ + column].character != ' ';
  }

 private:
  struct Glyph {
    char character = ' ';
    Ink foreground = 0xFFFFFF;
    Ink background = 0x123456;  // nothing the picture draws with
  };

  bool SetColours(const std::vector<int>& numbers) {
    if (numbers == std::vector<int>{0} && style_.depth != ColourDepth::Monochrome) {
      foreground_ = background_ = DefaultInk;
      return true;
    }
    switch (style_.depth) {
      case ColourDepth::Direct:
      case ColourDepth::Colours256:
        return SetExtendedColours(numbers, style_.depth == ColourDepth::Direct ? 2 : 5);
      case ColourDepth::Monochrome:
        // Lit on dark, or in reverse video dark on lit.
        if (numbers == std::vector<int>{0} || numbers == std::vector<int>{0, 7}) {
          foreground_ = numbers.size() == 1 ? 1 : 0;
          background_ = 1 - foreground_;
          return true;
        }
        return false;
      default:
        for (int n : numbers) {
          const std::optional<std::pair<bool, Ink>> ink = BasicInk(n);
          if (!ink) {
            return false;
          }
          (ink->first ? foreground_ : background_) = ink->second;
        }
        return true;
    }
  }

  // 38;2;r;g;b or 38;5;n, and the same with 48 for the background.
  bool SetExtendedColours(const std::vector<int>& numbers, int kind) {
    const size_t width = kind == 2 ? 5 : 3;
    for (size_t i = 0; i < numbers.size(); i += width) {
      if (i + width > numbers.size() || (numbers[i] != 38 && numbers[i] != 48) ||
          numbers[i + 1] != kind) {
        return false;
      }
      const Ink ink =
          kind == 2 ? static_cast<Ink>(numbers[i + 2] << 16 | numbers[i + 3] << 8 | numbers[i + 4])
                    : static_cast<Ink>(numbers[i + 2]);
      if (kind == 5 && (ink > 255)) {
        return false;
      }
      (numbers[i] == 38 ? foreground_ : background_) = ink;
    }
    return true;
  }

  // Whether an SGR number sets the foreground, and the grey level it gives, at 16 and 8
  // colours: black and light grey, and at 16 dark grey and white for the foreground alone.
  std::optional<std::pair<bool, Ink>> BasicInk(int n) const {
    const bool sixteen = style_.depth == ColourDepth::Colours16;
    const Ink lightGrey = sixteen ? 2 : 1;
    switch (n) {
      case 30:
        return std::pair{true, Ink{0}};
      case 37:
        return std::pair{true, lightGrey};
      case 40:
        return std::pair{false, Ink{0}};
      case 47:
        return std::pair{false, lightGrey};
      case 90:
        return sixteen ? std::optional(std::pair{true, Ink{1}}) : std::nullopt;
      case 97:
        return sixteen ? std::optional(std::pair{true, Ink{3}}) : std::nullopt;
      default:
        return std::nullopt;
    }
  }

  int columns_;
  int rows_;
  CellStyle style_;
  std::vector<Glyph> glyphs_;
  int row_ = 0;
  int column_ = 0;
  Ink foreground_ = 0xFFFFFF;
  Ink background_ = 0;
  int written_ = 0;
  std::vector<uint8_t> writtenAt_;
};

TEST(ColoursOf, WidensEachSixBitComponentSoThatTheTopIsFull) {
  standin::Dac dac;
  dac.Load(1, 63, 0, 32);
  dac.Load(2, 1, 16, 62);
  const standin::Colours colours = standin::ColoursOf(dac);
  EXPECT_EQ(colours[0], 0x000000u);
  EXPECT_EQ(colours[1], 0xFF0082u);
  EXPECT_EQ(colours[2], 0x0441FBu);
}

TEST(FitCells, TakesTheFinestScaleThatFitsAndCentresIt) {
  const struct {
    int columns, rows;
    std::optional<TerminalPicture> expected;
  } cases[] = {
      {320, 100, TerminalPicture{1, {0, 0, 320, 100}}},
      {330, 110, TerminalPicture{1, {5, 5, 320, 100}}},
      {319, 200, TerminalPicture{2, {79, 75, 160, 50}}},
      {400, 99, TerminalPicture{2, {120, 24, 160, 50}}},
      {160, 50, TerminalPicture{2, {0, 0, 160, 50}}},
      {120, 40, TerminalPicture{3, {6, 3, 107, 34}}},
      {80, 25, TerminalPicture{4, {0, 0, 80, 25}}},
      {80, 24, TerminalPicture{5, {8, 2, 64, 20}}},
      {40, 13, TerminalPicture{8, {0, 0, 40, 13}}},
      {39, 100, std::nullopt},
      {500, 12, std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FitCells(c.columns, c.rows), c.expected) << c.columns << "x" << c.rows;
  }
}

// Every pixel position at every scale, a pass at a time: each pass lights one pixel in every
// block, each in a grey of its own, and every half must show exactly its pixel's grey.
TEST(MapFrame, ShowsEveryLonePixelInItsOwnGreyAtEveryScale) {
  const standin::Colours colours = GreyColours();
  std::array<uint8_t, standin::FrameMemoryBytes> frame{};
  std::vector<Cell> cells;
  for (int scale = 1; scale <= CoarsestScale; ++scale) {
    const int columns = PictureColumns(scale);
    const int halves = 2 * PictureRows(scale);
    for (int dy = 0; dy < scale; ++dy) {
      for (int dx = 0; dx < scale; ++dx) {
        frame.fill(0);
        std::vector<standin::Rgb> expected(static_cast<size_t>(columns) * halves, Black);
        for (int half = 0; half < halves; ++half) {
          for (int column = 0; column < columns; ++column) {
            const int x = column * scale + dx;
            const int y = half * scale + dy;
            if (x >= FrameWidth || y >= FrameHeight) {
              continue;
            }
            const auto colour = static_cast<uint8_t>(1 + (column * 7 + half * 13) % 63);
            frame[static_cast<size_t>(y) * FrameWidth + x] = colour;
            expected[static_cast<size_t>(half) * columns + column] = colours[colour];
          }
        }
        MapFrame(frame.data(), colours, scale, {}, cells);
        ASSERT_EQ(cells.size(), static_cast<size_t>(columns) * PictureRows(scale));
        for (int half = 0; half < halves; ++half) {
          for (int column = 0; column < columns; ++column) {
            ASSERT_EQ(HalfAt(cells, scale, column, half),
                      expected[static_cast<size_t>(half) * columns + column])
                << "scale " << scale << ", pixel " << column * scale + dx << ","
                << half * scale + dy;
          }
        }
      }
    }
  }
}

// Brightness is how a colour looks, not its index: here a low index is a bright green and a
// high one a dark red, and whichever lies first in the block, the green shows.
TEST(MapFrame, ShowsTheBrightestPixelOfABlock) {
  standin::Dac dac;
  dac.Load(5, 0, 60, 0);
  dac.Load(200, 40, 0, 0);
  const standin::Colours colours = standin::ColoursOf(dac);
  std::array<uint8_t, standin::FrameMemoryBytes> frame{};
  std::vector<Cell> cells;
  for (int scale = 2; scale <= CoarsestScale; ++scale) {
    for (const bool greenFirst : {true, false}) {
      frame.fill(0);
      // Both in the block of the upper half of cell (3, 4).
      const int x = 3 * scale;
      const int y = 8 * scale;
      frame[static_cast<size_t>(y) * FrameWidth + x] = greenFirst ? 5 : 200;
      frame[static_cast<size_t>(y + scale - 1) * FrameWidth + x + scale - 1] = greenFirst ? 200 : 5;
      MapFrame(frame.data(), colours, scale, {}, cells);
      EXPECT_EQ(HalfAt(cells, scale, 3, 8), colours[5]) << "scale " << scale;
      EXPECT_EQ(HalfAt(cells, scale, 3, 9), Black) << "scale " << scale;
    }
  }
}

constexpr CellStyle EveryStyle[] = {
    {ColourDepth::Direct, Charset::Utf8},     {ColourDepth::Direct, Charset::Ascii},
    {ColourDepth::Colours256, Charset::Utf8}, {ColourDepth::Colours256, Charset::Ascii},
    {ColourDepth::Colours16, Charset::Utf8},  {ColourDepth::Colours16, Charset::Ascii},
    {ColourDepth::Colours8, Charset::Utf8},   {ColourDepth::Colours8, Charset::Ascii},
    {ColourDepth::Monochrome, Charset::Utf8}, {ColourDepth::Monochrome, Charset::Ascii},
};

std::string NameOf(const CellStyle& style) {
  return DescribeCapabilities({Graphics::None, style.depth, style.charset});
}

// Whether a half the terminal shows is right for the half wanted: exactly, or at 16 colours,
// where a background cannot be dark grey or white, light grey in their place.
bool SeenAsWanted(Ink seen, Ink wanted, ColourDepth depth) {
  return seen == wanted ||
         (depth == ColourDepth::Colours16 && (wanted == 1 || wanted == 3) && seen == 2);
}

// Random frames of dots through random layouts in every style: after every update the terminal
// shows the wanted cells, whatever it was left with before, in the style's colours and
// characters alone; the changed cells and the cells around them are drawn, and after a glyph,
// which a font may draw a pixel past its cell, everything up to the next space.
TEST(CellScreen, DrawsTheChangedCellsAndWhatTheirGlyphsMayReach) {
  std::mt19937 random(12345);
  const standin::Colours colours = GreyColours();
  const struct { int columns, rows; } terminals[] = {{320, 100}, {331, 107}, {200, 60}, {80, 24}};
  for (const CellStyle& style : EveryStyle) {
    for (const auto& size : terminals) {
      const std::string where =
          NameOf(style) + ", " + std::to_string(size.columns) + "x" + std::to_string(size.rows);
      const TerminalPicture layout = *FitCells(size.columns, size.rows);
      Terminal terminal(size.columns, size.rows, style);
      CellScreen screen;
      screen.Forget(layout, style);
      std::array<uint8_t, standin::FrameMemoryBytes> frame{};
      std::vector<Cell> previous;
      std::vector<Cell> cells;
      for (int step = 0; step < 12; ++step) {
        // Move some dots, keep others, as the cloud does; the first update draws everything.
        for (int dot = 0; dot < 150; ++dot) {
          frame[random() % FrameBytes] =
              static_cast<uint8_t>(random() % 3 == 0 ? 0 : random() % 64);
        }
        MapFrame(frame.data(), colours, layout.scale, style, cells);
        std::string out;
        screen.Update(cells, out);
        terminal.Disturb(random);
        ASSERT_TRUE(terminal.Apply(out)) << where << " step " << step;
        for (int row = 0; row < layout.cells.height; ++row) {
          const int y = layout.cells.y + row;
          for (int column = 0; column < layout.cells.width; ++column) {
            const int x = layout.cells.x + column;
            // Each changed cell and the cells around it are drawn.
            bool near = previous.empty();
            for (int r = std::max(0, row - 1);
                 !near && r <= std::min(layout.cells.height - 1, row + 1); ++r) {
              for (int c = std::max(0, column - 1);
                   c <= std::min(layout.cells.width - 1, column + 1); ++c) {
                const size_t i = static_cast<size_t>(r) * layout.cells.width + c;
                near = near || !(cells[i] == previous[i]);
              }
            }
            ASSERT_TRUE(!near || terminal.WrittenAt(x, y))
                << where << " step " << step << ": cell " << column << "," << row
                << " changed or is next to a change, and was not drawn";
            // After a glyph drawn, the drawing goes on until a space: within the picture, or
            // past it in the terminal's own colours.
            if (terminal.WrittenAt(x, y) && terminal.GlyphAt(x, y)) {
              if (column + 1 < layout.cells.width) {
                ASSERT_TRUE(terminal.WrittenAt(x + 1, y))
                    << where << " step " << step << ": nothing drawn after the glyph at " << column
                    << "," << row;
              } else if (layout.cells.x > 0) {
                ASSERT_TRUE(terminal.WrittenAt(x + 1, y) && terminal.DefaultSpaceAt(x + 1, y))
                    << where << " step " << step << ": the cell past the picture's row " << row
                    << " is not drawn as a plain space";
              }
            }
          }
        }
        for (int row = 0; row < layout.cells.height; ++row) {
          for (int column = 0; column < layout.cells.width; ++column) {
            const Cell& wanted = cells[static_cast<size_t>(row) * layout.cells.width + column];
            const Cell seen = terminal.Seen(layout.cells.x + column, layout.cells.y + row);
            const bool right = SeenAsWanted(seen.upper, wanted.upper, style.depth) &&
                               SeenAsWanted(seen.lower, wanted.lower, style.depth) &&
                               (wanted.upper == wanted.lower || seen.upper == wanted.upper ||
                                seen.lower == wanted.lower);
            ASSERT_TRUE(right) << where << " step " << step << " cell " << column << "," << row
                               << ": wanted " << wanted.upper << "/" << wanted.lower << ", seen "
                               << seen.upper << "/" << seen.lower;
          }
        }
        previous = cells;
      }
      std::string unchanged;
      screen.Update(cells, unchanged);
      EXPECT_EQ(unchanged, "") << where << ": nothing changed, nothing sent";
    }
  }
}

// Without UTF-8 a cell has one colour, the brighter of its halves, so a dot in either half
// shows; and nothing but ASCII goes out.
TEST(CellScreen, AsciiCellsShowTheBrighterHalf) {
  const standin::Colours colours = GreyColours();
  std::array<uint8_t, standin::FrameMemoryBytes> frame{};
  frame[1 * FrameWidth + 10] = 40;  // lower half of cell (10, 0)
  frame[2 * FrameWidth + 20] = 60;  // upper half of cell (20, 1)
  frame[3 * FrameWidth + 20] = 30;  // lower half of the same cell, darker
  for (const CellStyle& style : EveryStyle) {
    if (style.charset != Charset::Ascii) {
      continue;
    }
    std::vector<Cell> cells;
    MapFrame(frame.data(), colours, 1, style, cells);
    const Ink dot = InkOf(colours[40], style.depth);
    const Ink bright = InkOf(colours[60], style.depth);
    EXPECT_EQ(cells[10], (Cell{dot, dot})) << NameOf(style);
    EXPECT_EQ(cells[FrameWidth + 20], (Cell{bright, bright})) << NameOf(style);
    const Ink black = InkOf(Black, style.depth);
    EXPECT_EQ(cells[11], (Cell{black, black})) << NameOf(style);
    CellScreen screen;
    screen.Forget(*FitCells(320, 100), style);
    std::string out;
    screen.Update(cells, out);
    for (const char c : out) {
      ASSERT_TRUE(c > 0 && c < 0x7F) << NameOf(style) << ": byte " << int{c};
    }
  }
}

TEST(CellScreen, SendsEverythingAgainAfterForgetting) {
  const TerminalPicture layout = *FitCells(160, 50);
  std::vector<Cell> cells(static_cast<size_t>(layout.cells.width) * layout.cells.height,
                          Cell{Black, Black});
  CellScreen screen;
  screen.Forget(layout, {});
  std::string first;
  screen.Update(cells, first);
  screen.Forget(layout, {});
  Terminal terminal(160, 50);
  std::string again;
  screen.Update(cells, again);
  ASSERT_TRUE(terminal.Apply(again));
  EXPECT_EQ(terminal.Written(), layout.cells.width * layout.cells.height);
}

}  // namespace
}  // namespace host
