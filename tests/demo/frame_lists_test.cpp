#include <gtest/gtest.h>

#include "demo/frame_lists.h"
#include "tests/demo/recording_display.h"

namespace {

class FrameListsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetRecorder();
    for (auto& row : FrameOffset) {
      row[0] = row[1] = 0;
    }
    for (auto& row : FrameShade) {
      row[0] = row[1] = 0;
    }
  }
  static void Place(int dot, int page, uint16_t offset, uint8_t shade) {
    FrameOffset[dot][page] = offset;
    FrameShade[dot][page] = shade;
  }
};

TEST_F(FrameListsTest, EmptyPagesWriteNothing) {
  DrawPage(DotCapacity - 1, 0);
  ErasePage(DotCapacity - 1, 1);
  EXPECT_TRUE(Recorder.calls.empty());
}

TEST_F(FrameListsTest, OffsetZeroIsSkippedThoughItsShadeIsStored) {
  Place(0, 0, 0, 230);
  Place(1, 0, 321, 240);
  DrawPage(1, 0);
  ErasePage(1, 0);
  const std::vector<DisplayCall> expected = {{"SetFramePixel", 321, 240},
                                             {"SetFramePixel", 321, 0}};
  EXPECT_EQ(Recorder.calls, expected);
}

TEST_F(FrameListsTest, WalksUpToAndIncludingTheLastIndexOfTheGivenPage) {
  Place(0, 1, 100, 1);
  Place(1, 1, 200, 2);
  Place(2, 1, 300, 3);
  Place(1, 0, 999, 9);
  DrawPage(1, 1);
  const std::vector<DisplayCall> expected = {{"SetFramePixel", 100, 1}, {"SetFramePixel", 200, 2}};
  EXPECT_EQ(Recorder.calls, expected);
}

TEST_F(FrameListsTest, NegativeLastWritesNothing) {
  Place(0, 0, 100, 1);
  DrawPage(-1, 0);
  ErasePage(-5, 0);
  EXPECT_TRUE(Recorder.calls.empty());
}

TEST_F(FrameListsTest, SharedOffsetShowsTheHigherDotAndErasesOncePerDot) {
  Place(3, 0, 5000, 210);
  Place(8, 0, 5000, 250);
  DrawPage(8, 0);
  EXPECT_EQ(Recorder.frame[5000], 250);
  Recorder.calls.clear();
  ErasePage(8, 0);
  const std::vector<DisplayCall> expected = {{"SetFramePixel", 5000, 0},
                                             {"SetFramePixel", 5000, 0}};
  EXPECT_EQ(Recorder.calls, expected);
}

TEST_F(FrameListsTest, PixelInBothPagesKeepsTheNewShade) {
  Place(0, 1, 777, 220);
  Place(0, 0, 777, 230);
  DrawPage(0, 1);
  ErasePage(0, 1);
  DrawPage(0, 0);
  EXPECT_EQ(Recorder.frame[777], 230);
}

}  // namespace
