#include <gtest/gtest.h>

#include "demo/angles.h"
#include "demo/cloud.h"
#include "demo/frame_lists.h"
#include "demo/projection.h"
#include "demo/trig_table.h"
#include "demo/tunables.h"

namespace {

struct WorkedDot {
  const char* what;
  int16_t angleZ, angleY, angleX;
  Dot dot;
  uint8_t shade;
  uint16_t offsetX87;      // the coprocessor build: halves to even
  uint16_t offsetFloat48;  // the software build: halves away, every step rounded
};

// Expected values are worked out from the rules in exact arithmetic, independently of the code.
const WorkedDot WorkedDots[] = {
    {"centre", 0, 0, 0, {0, 0, 0}, 227, 32160, 32160},
    {"exact half column", 0, 0, 0, {-1, -20, 0}, 230, 32158, 32159},
    {"product just below a half", 0, 0, 0, {17, -84, 0}, 239, 32197, 32198},
    {"near corner off screen", 0, 0, 0, {99, -100, 99}, 241, NoPixel, NoPixel},
    {"truncating division, column 1", 2, 1, 2, {-100, -34, -61}, 232, 1281, 1281},
    {"truncating division, turned", 2, 1, 2, {-100, -25, -58}, 230, 4168, 4168},
    {"all three turns", 100, 30, 200, {-100, -80, -100}, 210, 1095, 1095},
    {"bottom rows", 60, 90, 540, {-100, -65, 96}, 212, 63547, 63547},
};

void PrintTo(const WorkedDot& worked, std::ostream* out) {
  *out << worked.what;
}

class ProjectionTest : public ::testing::TestWithParam<WorkedDot> {
 protected:
  static void SetUpTestSuite() { BuildTrigTable(); }
  void SetUp() override {
    LastDot = 100;
    DepthOffset = 220;
    Scale = 300;
  }
  void TearDown() override { SetUp(); }
  static void Project(int16_t z, int16_t y, int16_t x, const Dot& dot, int16_t page) {
    AngleZ = z;
    AngleY = y;
    AngleX = x;
    LoadAngles();
    Dots[0] = dot;
    ProjectPage(0, page);
  }
};

TEST_P(ProjectionTest, LandsWhereTheRulesSay) {
  const WorkedDot& worked = GetParam();
  for (int16_t page = 0; page < PageCount; ++page) {
    FrameOffset[0][page] = 0xBEEF;
    Project(worked.angleZ, worked.angleY, worked.angleX, worked.dot, page);
    EXPECT_EQ(FrameShade[0][page], worked.shade);
    EXPECT_EQ(FrameOffset[0][page], DOTCLOUD_X87 ? worked.offsetX87 : worked.offsetFloat48);
  }
}

INSTANTIATE_TEST_SUITE_P(WorkedDots, ProjectionTest, ::testing::ValuesIn(WorkedDots),
                         [](const ::testing::TestParamInfo<WorkedDot>& param) {
                           std::string name = param.param.what;
                           for (char& c : name) {
                             c = std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                           }
                           return name;
                         });

class ProjectionEdgeTest : public ProjectionTest {};

// With all angles 0 a dot lands at column round(300 / (y + 220) * x + 160) and row
// round(300 / (y + 220) * z + 100).
TEST_F(ProjectionEdgeTest, ClipsToColumns1To319AndRows1To199) {
  struct Border {
    Dot dot;
    uint16_t offset;
  };
  const Border borders[] = {
      {{-99, -33, -62}, 1 * 320 + 1},    // column 1, row 1: the first drawable pixel
      {{64, -99, 40}, 199 * 320 + 319},  // the last one
      {{-100, -33, -62}, NoPixel},       // column 0
      {{64, -100, -39}, NoPixel},        // column 320
      {{-100, -31, -63}, NoPixel},       // row 0
      {{-100, -31, 63}, NoPixel},        // row 200
      // y = 80 makes the factor exactly 1: column 160 + x, row 100 + z.
      {{-99, 80, -99}, 1 * 320 + 61},
      {{99, 80, 99}, 199 * 320 + 259},
  };
  for (const Border& border : borders) {
    Project(0, 0, 0, border.dot, 0);
    EXPECT_EQ(FrameOffset[0][0], border.offset);
  }
}

TEST_F(ProjectionEdgeTest, ZeroDepthPutsTheDotAtTheCentre) {
  DepthOffset = 20;
  Project(0, 0, 0, Dot{50, -20, 30}, 1);
  EXPECT_EQ(FrameOffset[0][1], 32160);
  EXPECT_EQ(FrameShade[0][1], 230);
}

// One dot, unturned, at x = 10 and depth y = 80 (shade 255 - 280 / 7 = 215), under tunables
// changed from call to call: every call must use its own, never a depth worked out for others,
// whether the depth after the offset is one the projection keeps or lies outside them.
TEST_F(ProjectionEdgeTest, FollowsScaleAndDepthOffsetFromCallToCall) {
  struct Step {
    int16_t scale, depthOffset;
    uint16_t offset;
  };
  const Step steps[] = {
      {300, 220, 32170},   // 300 / 300 = 1
      {600, 220, 32180},   // 2, at the same depth
      {600, 520, 32170},   // 600 / 600 = 1, a depth beyond those kept
      {300, 520, 32165},   // 0.5
      {300, 70, 32180},    // 300 / 150 = 2
      {300, -400, 32151},  // 300 / -320 = -0.9375: 150.625
      {300, 220, 32170},
  };
  for (const Step& step : steps) {
    Scale = step.scale;
    DepthOffset = step.depthOffset;
    Project(0, 0, 0, Dot{10, 80, 0}, 0);
    EXPECT_EQ(FrameOffset[0][0], step.offset) << step.scale << ", " << step.depthOffset;
    EXPECT_EQ(FrameShade[0][0], 215) << step.scale << ", " << step.depthOffset;
  }
}

TEST_F(ProjectionEdgeTest, NegativeLastTouchesNothing) {
  FrameOffset[0][0] = 1234;
  FrameShade[0][0] = 99;
  AngleZ = AngleY = AngleX = 0;
  LoadAngles();
  ProjectPage(-1, 0);
  EXPECT_EQ(FrameOffset[0][0], 1234);
  EXPECT_EQ(FrameShade[0][0], 99);
}

TEST_F(ProjectionEdgeTest, FillsOnlyTheGivenPageUpToLast) {
  for (int i = 0; i < 3; ++i) {
    Dots[i] = Dot{static_cast<int16_t>(i), 0, 0};
    FrameOffset[i][0] = FrameOffset[i][1] = 7;
  }
  AngleZ = AngleY = AngleX = 0;
  LoadAngles();
  ProjectPage(1, 1);
  EXPECT_EQ(FrameOffset[0][1], 32160);
  EXPECT_EQ(FrameOffset[1][1], 32161);
  EXPECT_EQ(FrameOffset[2][1], 7);
  EXPECT_EQ(FrameOffset[0][0], 7);
}

}  // namespace
