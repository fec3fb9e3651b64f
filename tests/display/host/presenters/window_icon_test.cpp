#include "display/host/presenters/window_icon.h"

#include <gtest/gtest.h>

#include <vector>

namespace host {
namespace {

standin::Colours Greys() {
  standin::Colours colours{};
  for (uint32_t i = 0; i < DacEntries; ++i) {
    const uint32_t level = i % 64 * 4;
    colours[i] = level << 16 | level << 8 | level;
  }
  return colours;
}

uint32_t At(const IconPixels& icon, int x, int y) {
  return icon[static_cast<size_t>(y * IconSize + x)];
}

TEST(WindowIconTest, NoIconBeforeTheCloudIsDrawn) {
  std::vector<uint8_t> frame(FrameBytes, 0);
  EXPECT_FALSE(DrawIcon(frame.data(), Greys()));
  for (int i = 0; i < IconLeastDots - 1; ++i) {
    frame[static_cast<size_t>(1000 + 37 * i)] = 60;
  }
  EXPECT_FALSE(DrawIcon(frame.data(), Greys()));
  frame[50000] = 60;
  EXPECT_TRUE(DrawIcon(frame.data(), Greys()));
  // Index 64 shows black through the DAC: no dot.
  frame[50000] = 64;
  EXPECT_FALSE(DrawIcon(frame.data(), Greys()));
}

TEST(WindowIconTest, DotsKeepTheirPlacesAndGreysAt4By3) {
  struct Dot {
    int x, y;
    uint8_t colour;
    int iconX, iconY;  // the dot's top left pixel in the icon
  };
  const Dot dots[] = {
      {0, 0, 63, 0, 8},  // the picture is 64x48, centred down
      {160, 100, 40, 32, 32},
      {319, 199, 20, 62, 55},  // at the corner, kept inside
      {5, 150, 30, 1, 44},
  };
  std::vector<uint8_t> frame(FrameBytes, 0);
  for (const Dot& dot : dots) {
    frame[static_cast<size_t>(dot.y * FrameWidth + dot.x)] = dot.colour;
  }
  for (int i = 0; i < IconLeastDots; ++i) {  // a row of faint dots far from the others
    frame[static_cast<size_t>(60 * FrameWidth + 100 + 3 * i)] = 1;
  }
  const auto icon = DrawIcon(frame.data(), Greys());
  ASSERT_TRUE(icon);
  const standin::Colours greys = Greys();
  for (const Dot& dot : dots) {
    SCOPED_TRACE(testing::Message() << dot.x << "," << dot.y);
    for (int dy = 0; dy < 2; ++dy) {
      for (int dx = 0; dx < 2; ++dx) {
        EXPECT_EQ(At(*icon, dot.iconX + dx, dot.iconY + dy), 0xFF000000u | greys[dot.colour]);
      }
    }
  }
  EXPECT_EQ(At(*icon, 40, 2), 0xFF000000u);  // above the picture: black, opaque
  EXPECT_EQ(At(*icon, 10, 20), 0xFF000000u);
}

TEST(WindowIconTest, TheBrighterOfTwoDotsThatMeetWins) {
  std::vector<uint8_t> frame(FrameBytes, 0);
  for (int i = 0; i < IconLeastDots; ++i) {
    frame[static_cast<size_t>(10 * FrameWidth + 10 + 5 * i)] = 1;
  }
  frame[100 * FrameWidth + 200] = 50;  // both land on icon pixel 40,32
  frame[100 * FrameWidth + 201] = 20;
  const auto icon = DrawIcon(frame.data(), Greys());
  ASSERT_TRUE(icon);
  EXPECT_EQ(At(*icon, 40, 32), 0xFF000000u | Greys()[50]);
}

}  // namespace
}  // namespace host
