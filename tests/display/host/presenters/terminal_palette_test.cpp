#include "display/host/presenters/terminal_palette.h"

#include <gtest/gtest.h>

#include "display/standin/machine.h"

namespace host {
namespace {

constexpr standin::Rgb Grey(int level) {
  return static_cast<standin::Rgb>(level) * 0x010101;
}

TEST(TerminalPalette, NearestInkOfEachDepth) {
  const struct {
    standin::Rgb colour;
    ColourDepth depth;
    Ink ink;
  } cases[] = {
      {0x000000, ColourDepth::Direct, 0x000000},
      {0x3C3C3C, ColourDepth::Direct, 0x3C3C3C},
      {0x000000, ColourDepth::Colours256, 16},
      {Grey(255), ColourDepth::Colours256, 231},
      {Grey(95), ColourDepth::Colours256, 59},    // a cube grey, closer than the ramp's 98
      {Grey(98), ColourDepth::Colours256, 241},   // the ramp's 8 + 10 * 9
      {Grey(40), ColourDepth::Colours256, 235},   // the ramp's 38, the demo's darkest dot
      {Grey(243), ColourDepth::Colours256, 255},  // the ramp's 238, nearer than the cube's 255
      {Grey(4), ColourDepth::Colours256, 232},    // nearer black than 8, but lit
      {Grey(1), ColourDepth::Colours256, 232},
      {0x000000, ColourDepth::Colours16, 0},
      {Grey(1), ColourDepth::Colours16, 1},
      {Grey(127), ColourDepth::Colours16, 1},
      {Grey(128), ColourDepth::Colours16, 2},
      {Grey(212), ColourDepth::Colours16, 2},
      {Grey(213), ColourDepth::Colours16, 3},
      {0x00F000, ColourDepth::Colours16, 2},  // green, by how bright it looks
      {0x000000, ColourDepth::Colours8, 0},
      {Grey(1), ColourDepth::Colours8, 1},
      {Grey(255), ColourDepth::Colours8, 1},
      {0x000000, ColourDepth::Monochrome, 0},
      {0x000001, ColourDepth::Monochrome, 1},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(InkOf(c.colour, c.depth), c.ink)
        << std::hex << c.colour << " at depth " << static_cast<int>(c.depth);
  }
}

// How bright an ink looks, so that inks of any depth can be put in order.
int LevelOf(Ink ink, ColourDepth depth) {
  switch (depth) {
    case ColourDepth::Direct:
      return GreyOf(ink);
    case ColourDepth::Colours256:
      return GreyOf(XtermColour(static_cast<int>(ink)));
    default:
      return static_cast<int>(ink);
  }
}

// Every grey the DAC can show, through every depth: lit stays lit, and a brighter grey never
// looks darker than a dimmer one.
TEST(TerminalPalette, NoDotVanishesAndTheOrderHolds) {
  for (const ColourDepth depth :
       {ColourDepth::Direct, ColourDepth::Colours256, ColourDepth::Colours16, ColourDepth::Colours8,
        ColourDepth::Monochrome}) {
    int previous = LevelOf(InkOf(0, depth), depth);
    EXPECT_EQ(previous, 0);
    for (int v = 1; v < 64; ++v) {
      const Ink ink = InkOf(Grey(standin::WidenComponent(static_cast<uint8_t>(v))), depth);
      const int level = LevelOf(ink, depth);
      EXPECT_GT(level, 0) << "DAC level " << v << " at depth " << static_cast<int>(depth);
      EXPECT_GE(level, previous) << "DAC level " << v << " at depth " << static_cast<int>(depth);
      previous = level;
      EXPECT_NE(BackgroundInk(ink, depth), InkOf(0, depth)) << "a lit background turned black";
    }
  }
}

TEST(TerminalPalette, SequencesOfEachDepth) {
  const struct {
    Ink ink;
    bool foreground;
    ColourDepth depth;
    const char* sequence;
  } cases[] = {
      {0x0A0B0C, true, ColourDepth::Direct, "38;2;10;11;12"},
      {0xFF0000, false, ColourDepth::Direct, "48;2;255;0;0"},
      {244, true, ColourDepth::Colours256, "38;5;244"},
      {16, false, ColourDepth::Colours256, "48;5;16"},
      {0, true, ColourDepth::Colours16, "30"},
      {1, true, ColourDepth::Colours16, "90"},
      {2, true, ColourDepth::Colours16, "37"},
      {3, true, ColourDepth::Colours16, "97"},
      {0, false, ColourDepth::Colours16, "40"},
      {2, false, ColourDepth::Colours16, "47"},
      {0, true, ColourDepth::Colours8, "30"},
      {1, true, ColourDepth::Colours8, "37"},
      {1, false, ColourDepth::Colours8, "47"},
  };
  for (const auto& c : cases) {
    std::string out;
    AppendInk(c.ink, c.foreground, c.depth, out);
    EXPECT_EQ(out, c.sequence);
  }
  // Only black and light grey can be backgrounds at 16 colours.
  EXPECT_TRUE(BackgroundShows(0, ColourDepth::Colours16));
  EXPECT_FALSE(BackgroundShows(1, ColourDepth::Colours16));
  EXPECT_TRUE(BackgroundShows(2, ColourDepth::Colours16));
  EXPECT_FALSE(BackgroundShows(3, ColourDepth::Colours16));
  EXPECT_EQ(BackgroundInk(1, ColourDepth::Colours16), 2u);
  EXPECT_EQ(BackgroundInk(3, ColourDepth::Colours16), 2u);
}

TEST(TerminalPalette, XtermColoursOfTheCubeAndTheRamp) {
  EXPECT_EQ(XtermColour(16), 0x000000u);
  EXPECT_EQ(XtermColour(59), 0x5F5F5Fu);
  EXPECT_EQ(XtermColour(196), 0xFF0000u);
  EXPECT_EQ(XtermColour(231), 0xFFFFFFu);
  EXPECT_EQ(XtermColour(232), 0x080808u);
  EXPECT_EQ(XtermColour(255), 0xEEEEEEu);
}

}  // namespace
}  // namespace host
