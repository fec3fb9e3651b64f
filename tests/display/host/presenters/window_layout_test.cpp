#include "display/host/presenters/window_layout.h"

#include <gtest/gtest.h>

namespace host {
namespace {

TEST(WindowLayoutTest, FirstSizeIsTheLargestWholeMultipleThatLeavesAMargin) {
  struct Case {
    Size usable, first;
  };
  const Case cases[] = {
      // 960x720 would leave 600 rows no room for the window's frame.
      {{1024, 600}, {640, 480}},
      // 48 rows to spare, the least a 768-row desktop gets.
      {{1024, 768}, {960, 720}},
      {{1280, 1024}, {960, 720}},
      {{1366, 768}, {960, 720}},
      {{1920, 1080}, {1280, 960}},
      {{1920, 1200}, {1280, 960}},
      {{2560, 1440}, {1600, 1200}},
      {{3840, 2160}, {2560, 1920}},
      // A panel takes 260 rows.
      {{3840, 1900}, {2240, 1680}},
      // Exactly the least margin of 32 left.
      {{352, 272}, {320, 240}},
      // Not even 320x240: the largest 4:3 size.
      {{351, 300}, {319, 239}},
      {{800, 200}, {224, 168}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.usable.width << "x" << c.usable.height);
    const Size first = FirstWindowSize(c.usable);
    EXPECT_EQ(first, c.first) << first.width << "x" << first.height;
    EXPECT_LT(first.width, c.usable.width);
    EXPECT_LT(first.height, c.usable.height);
  }
}

TEST(WindowLayoutTest, SharpPictureIsTheLargestCentredFourByThree) {
  struct Case {
    Size output;
    Rect picture;
  };
  const Case cases[] = {
      {{960, 720}, {0, 0, 960, 720}},
      {{1000, 700}, {33, 0, 933, 700}},   // wider: full height, 933.33 rounds down
      {{700, 1000}, {0, 237, 700, 525}},  // taller: full width
      {{1920, 1080}, {240, 0, 1440, 1080}},
      {{1366, 768}, {171, 0, 1024, 768}},
      {{3840, 2160}, {480, 0, 2880, 2160}},
      {{1001, 700}, {34, 0, 933, 700}},
      {{640, 481}, {0, 0, 640, 480}},
      {{100, 75}, {0, 0, 100, 75}},  // below the frame's own size
      {{1, 1}, {0, 0, 1, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.output.width << "x" << c.output.height);
    EXPECT_EQ(PictureRect(c.output, Scaling::Sharp), c.picture);
  }
}

TEST(WindowLayoutTest, WholePictureIsTheLargestBlockNearestTheDotShape) {
  // Blocks of a across and round(1.2 a) down, as large as fit, centred with borders.
  struct Case {
    Size output;
    Rect picture;
  };
  const Case cases[] = {
      {{960, 720}, {160, 160, 640, 400}},     // 3 across would need 4 down: 800 rows
      {{960, 800}, {0, 0, 960, 800}},         // 3x4 blocks
      {{1920, 1080}, {320, 40, 1280, 1000}},  // 4x5
      {{1600, 1200}, {0, 0, 1600, 1200}},     // 5x6, exactly 6:5
      {{3840, 2160}, {640, 80, 2560, 2000}},  // 8x10
      {{640, 400}, {0, 0, 640, 400}},         // 2x2
      {{330, 210}, {5, 5, 320, 200}},
      {{300, 200}, {16, 0, 267, 200}},  // no block fits: the sharp 4:3 picture instead
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.output.width << "x" << c.output.height);
    EXPECT_EQ(PictureRect(c.output, Scaling::Whole), c.picture);
  }
}

}  // namespace
}  // namespace host
