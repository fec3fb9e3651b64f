#include "display/host/presenters/terminal_layout.h"

#include <gtest/gtest.h>

namespace host {
namespace {

using Lines = std::vector<std::string>;

TEST(TerminalLayout, WrapsAtSpacesAndBreaksOnlyWordsWiderThanALine) {
  const struct {
    const char* text;
    int width;
    Lines lines;
  } cases[] = {
      {"The dots need 40x13.", 80, {"The dots need 40x13."}},
      {"The dots need 40x13.", 20, {"The dots need 40x13."}},
      {"The dots need 40x13.", 19, {"The dots need", "40x13."}},
      {"The dots need 40x13.", 9, {"The dots", "need", "40x13."}},
      {"The dots need 40x13.", 4, {"The", "dots", "need", "40x1", "3."}},
      {"abcdefgh ij", 3, {"abc", "def", "gh", "ij"}},
      {"  spaced   out  ", 10, {"spaced out"}},
      {"a b", 1, {"a", "b"}},
      {"", 10, {}},
      {"word", 0, {"w", "o", "r", "d"}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(WrapText(c.text, c.width), c.lines) << '"' << c.text << "\" in " << c.width;
  }
}

TEST(TerminalLayout, PlacesEachLineWithItsOwnCursorMoveAndStopsAtTheLastRow) {
  EXPECT_EQ(PlaceNote("one two three", 7, 5), "\x1b[1;1Hone two\x1b[2;1Hthree");
  EXPECT_EQ(PlaceNote("one two three", 3, 2), "\x1b[1;1Hone\x1b[2;1Htwo");
  EXPECT_EQ(PlaceNote("one", 3, 0), "");
}

}  // namespace
}  // namespace host
