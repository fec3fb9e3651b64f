#include "display/host/presenters/console_layout.h"
#include "display/standin/sharp_scaler.h"

#include <gtest/gtest.h>

#include <vector>

namespace host {
namespace {

TEST(ChooseConsoleMode, TakesThePreferredModeElseTheLargestFirstOfEquals) {
  struct Case {
    const char* what;
    std::vector<ConsoleMode> modes;
    int chosen;
  };
  const Case cases[] = {
      {"none", {}, -1},
      {"one", {{{1024, 768}, false}}, 0},
      {"preferred first", {{{1920, 1080}, true}, {{3840, 2160}, false}}, 0},
      // A monitor lists its native mode anywhere; larger ones it only scales.
      {"preferred last", {{{3840, 2160}, false}, {{1280, 800}, false}, {{1280, 1024}, true}}, 2},
      {"largest", {{{800, 600}, false}, {{1280, 1024}, false}, {{1024, 768}, false}}, 1},
      {"largest by area, not width", {{{1600, 900}, false}, {{1280, 1024}, false}}, 0},
      {"first of equals", {{{1280, 720}, false}, {{1920, 1080}, false}, {{1080, 1920}, false}}, 1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ChooseConsoleMode(c.modes), c.chosen) << c.what;
  }
}

// The console scales as the window does: the largest 4:3 picture, centred, black around, the
// frame blown up by whole steps at least as large before the linear step down.
TEST(ConsolePictureRect, IsTheWindowsSharpFourByThreeCentredWithWholeStepsBehind) {
  struct Case {
    Size screen;
    Rect picture;
    Size steps;
  };
  const Case cases[] = {
      {{1024, 768}, {0, 0, 1024, 768}, {4, 4}},      {{1280, 800}, {106, 0, 1067, 800}, {4, 4}},
      {{1280, 1024}, {0, 32, 1280, 960}, {4, 5}},    {{1920, 1080}, {240, 0, 1440, 1080}, {5, 6}},
      {{3840, 2160}, {480, 0, 2880, 2160}, {9, 11}}, {{640, 480}, {0, 0, 640, 480}, {2, 3}},
      {{800, 600}, {0, 0, 800, 600}, {3, 3}},        {{720, 400}, {93, 0, 533, 400}, {2, 2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.screen.width << "x" << c.screen.height);
    const Rect picture = ConsolePictureRect(c.screen);
    EXPECT_EQ(picture, c.picture);
    EXPECT_EQ(standin::SharpSteps(Size{picture.width, picture.height}), c.steps);
  }
}

}  // namespace
}  // namespace host
