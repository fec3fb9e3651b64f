#include <gtest/gtest.h>

#include "demo/angles.h"
#include "demo/trig_table.h"

namespace {

class AnglesTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { BuildTrigTable(); }
  void SetUp() override { AngleZ = AngleY = AngleX = 0; }
};

TEST_F(AnglesTest, WholeMotionRepeatsEvery720Steps) {
  for (int step = 1; step <= 720; ++step) {
    AdvanceAngles();
    ASSERT_EQ(AngleZ, (2 * step) % 720);
    ASSERT_EQ(AngleY, step % 720);
    ASSERT_EQ(AngleX, (2 * step) % 720);
    if (step == 360) {
      EXPECT_EQ(AngleZ, 0);
      EXPECT_EQ(AngleX, 0);
      EXPECT_EQ(AngleY, 360);
    }
  }
  EXPECT_EQ(AngleZ, 0);
  EXPECT_EQ(AngleY, 0);
  EXPECT_EQ(AngleX, 0);
}

TEST_F(AnglesTest, StepsPastTheTurnWrapToTheRemainder) {
  AngleZ = 719;
  AngleY = 719;
  AngleX = 718;
  AdvanceAngles();
  EXPECT_EQ(AngleZ, 1);
  EXPECT_EQ(AngleY, 0);
  EXPECT_EQ(AngleX, 0);
}

TEST_F(AnglesTest, LoadCopiesEachAxisFromItsOwnEntry) {
  AngleZ = 60;
  AngleY = 90;
  AngleX = 540;
  LoadAngles();
  EXPECT_EQ(SinZ, 512);
  EXPECT_EQ(CosZ, 887);
  EXPECT_EQ(SinY, 724);
  EXPECT_EQ(CosY, 724);
  EXPECT_EQ(SinX, -1024) << "sign-extended into 32 bits";
  EXPECT_EQ(CosX, 0);
}

TEST_F(AnglesTest, AdvanceLeavesTheLoadedFactors) {
  LoadAngles();
  AdvanceAngles();
  EXPECT_EQ(SinZ, 0);
  EXPECT_EQ(CosZ, 1024);
  EXPECT_EQ(SinY, 0);
  EXPECT_EQ(CosY, 1024);
  EXPECT_EQ(SinX, 0);
  EXPECT_EQ(CosX, 1024);
}

}  // namespace
