#include "display/standin/picture_fit.h"

#include <gtest/gtest.h>

namespace standin {
namespace {

TEST(FitWhole, TakesTheMostWholeStepsBothSidesHoldAndNoneWhenOneDoesNotFit) {
  struct Case {
    Size area;
    Size step;
    Size picture;
  };
  const Case cases[] = {
      {{640, 480}, AspectStep, {640, 480}},
      {{1000, 300}, AspectStep, {400, 300}},   // wider than 4:3: the height decides
      {{300, 1000}, AspectStep, {300, 225}},   // narrower: the width decides
      {{1023, 767}, AspectStep, {1020, 765}},  // odd remainders on both sides are left over
      {{7, 5}, AspectStep, {4, 3}},
      {{3, 100}, AspectStep, {0, 0}},  // not one step across
      {{100, 2}, AspectStep, {0, 0}},  // not one step down
      {{0, 0}, AspectStep, {0, 0}},
      {{1599, 1200}, {320, 240}, {1280, 960}},
      {{319, 1200}, {320, 240}, {0, 0}},
      {{984, 650}, {320, 200}, {960, 600}},
      {{984, 599}, {320, 200}, {640, 400}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FitWhole(c.area, c.step), c.picture)
        << c.area.width << "x" << c.area.height << " in steps of " << c.step.width << "x"
        << c.step.height;
  }
}

TEST(FitAspect, TakesTheLargestFourByThreeRoundedToTheNearestUnit) {
  struct Case {
    Size area;
    Size picture;
  };
  const Case cases[] = {
      {{640, 480}, {640, 480}},   // exactly 4:3
      {{1000, 300}, {400, 300}},  // wider than 4:3
      {{300, 1000}, {300, 225}},  // narrower
      {{1001, 301}, {401, 301}},  // 401.33 rounds down
      {{1001, 302}, {403, 302}},  // 402.67 rounds up
      {{301, 1000}, {301, 226}},  // 225.75 rounds up
      {{302, 1000}, {302, 227}},  // 226.5 rounds up
      {{3, 2}, {3, 2}},           // smaller than one whole step of 4x3
      {{1, 1}, {1, 1}},           // a single unit
      {{0, 0}, {0, 0}},           // nothing
  };
  for (const Case& c : cases) {
    const Size picture = FitAspect(c.area);
    EXPECT_EQ(picture, c.picture) << c.area.width << "x" << c.area.height;
    EXPECT_LE(picture.width, c.area.width);
    EXPECT_LE(picture.height, c.area.height);
  }
}

TEST(Centre, SplitsWhatIsLeftOverWithTheOddUnitBelowAndRight) {
  struct Case {
    Size area;
    Size picture;
    Rect place;
  };
  const Case cases[] = {
      {{640, 480}, {640, 480}, {0, 0, 640, 480}},     // filled
      {{640, 480}, {400, 300}, {120, 90, 400, 300}},  // even margins
      {{641, 481}, {640, 480}, {0, 0, 640, 480}},     // one unit over: below and right
      {{643, 484}, {640, 480}, {1, 2, 640, 480}},     // three and four over
      {{164, 53}, {103, 34}, {30, 9, 103, 34}},       // odd on both sides
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Centre(c.area, c.picture), c.place) << c.picture.width << "x" << c.picture.height
                                                  << " in " << c.area.width << "x" << c.area.height;
  }
}

}  // namespace
}  // namespace standin
