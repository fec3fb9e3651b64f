#include <gtest/gtest.h>

#include <cmath>

#include "demo/trig_table.h"

namespace {

class TrigTableTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { BuildTrigTable(); }
};

struct TellingEntry {
  int k;
  int sine;
  int cosine;
};

TEST_F(TrigTableTest, TellingEntries) {
  const TellingEntry entries[] = {{0, 0, 1024},    {1, 9, 1024},    {2, 18, 1024},  {48, 416, 935},
                                  {60, 512, 887},  {90, 724, 724},  {180, 1024, 0}, {360, 0, -1024},
                                  {540, -1024, 0}, {719, -9, 1024}, {720, 0, 1024}};
  for (const TellingEntry& entry : entries) {
    SCOPED_TRACE(entry.k);
    EXPECT_EQ(TrigTable[entry.k].Sin, entry.sine);
    EXPECT_EQ(TrigTable[entry.k].Cos, entry.cosine);
  }
}

TEST_F(TrigTableTest, IsSymmetricAboutAFullTurn) {
  for (int k = 0; k <= 720; ++k) {
    SCOPED_TRACE(k);
    EXPECT_EQ(TrigTable[720 - k].Cos, TrigTable[k].Cos);
    EXPECT_EQ(TrigTable[720 - k].Sin, -TrigTable[k].Sin);
  }
}

// No scaled value lies within 0.0016 of a half, so double precision settles every entry.
TEST_F(TrigTableTest, EveryEntryIsTheRoundedScaledValue) {
  const double pi = std::acos(-1.0);
  for (int k = 0; k <= 720; ++k) {
    SCOPED_TRACE(k);
    EXPECT_EQ(TrigTable[k].Sin, std::lround(std::sin(k * pi / 360) * 1024));
    EXPECT_EQ(TrigTable[k].Cos, std::lround(std::cos(k * pi / 360) * 1024));
  }
}

}  // namespace
