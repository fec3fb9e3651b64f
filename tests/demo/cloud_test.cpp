#include <gtest/gtest.h>

#include <set>
#include <tuple>

#include "demo/cloud.h"
#include "tests/demo/recording_display.h"

namespace {

class CloudTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetRecorder();
    for (Dot& dot : Dots) {
      dot = Dot{7, 7, 7};
    }
  }
};

struct KnownCloud {
  TimeOfDay clock;
  Dot first;
  Dot second;
};

// Worked out independently from the generator's definition: state = (s * 256 + h) * 65536 + (hh *
// 256 + mm), then state = state * 134775813 + 1 mod 2^32 and a draw of state * 200 / 2^32, minus
// 100.
TEST_F(CloudTest, KnownSeedsGiveKnownDots) {
  const KnownCloud clouds[] = {
      {{12, 34, 56, 78}, {56, 33, 11}, {3, 28, -1}},
      {{0, 0, 0, 0}, {-100, -94, 72}, {-60, -46, 34}},
      {{23, 59, 59, 99}, {64, -33, -7}, {88, 91, -64}},
  };
  for (const KnownCloud& cloud : clouds) {
    Recorder.clock = cloud.clock;
    MakeDots(1);
    EXPECT_EQ(std::tie(Dots[0].x, Dots[0].y, Dots[0].z),
              std::tie(cloud.first.x, cloud.first.y, cloud.first.z));
    EXPECT_EQ(std::tie(Dots[1].x, Dots[1].y, Dots[1].z),
              std::tie(cloud.second.x, cloud.second.y, cloud.second.z));
    EXPECT_EQ(Dots[2].x, 7) << "only the dots up to the last index are written";
  }
}

TEST_F(CloudTest, NegativeLastOnlySeeds) {
  MakeDots(-1);
  EXPECT_EQ(Dots[0].x, 7);
  ASSERT_EQ(Recorder.calls.size(), 1u);
  EXPECT_EQ(Recorder.calls[0].name, "ReadTimeOfDay");
}

TEST_F(CloudTest, CoordinatesStayInsideTheCube) {
  bool sawLowest = false;
  for (int minute = 0; minute < 60; minute += 7) {
    Recorder.clock = TimeOfDay{3, static_cast<uint8_t>(minute), 14, 15};
    MakeDots(DotCapacity - 1);
    for (const Dot& dot : Dots) {
      for (int coordinate : {dot.x, dot.y, dot.z}) {
        ASSERT_GE(coordinate, -100);
        ASSERT_LE(coordinate, 99);
        sawLowest = sawLowest || coordinate == -100;
      }
    }
  }
  EXPECT_TRUE(sawLowest);
}

TEST_F(CloudTest, EveryClockFieldChangesTheCloud) {
  const TimeOfDay clocks[] = {{1, 2, 3, 4}, {2, 2, 3, 4}, {1, 3, 3, 4}, {1, 2, 4, 4}, {1, 2, 3, 5}};
  std::set<std::tuple<int, int, int>> firstDots;
  for (const TimeOfDay& clock : clocks) {
    Recorder.clock = clock;
    MakeDots(0);
    firstDots.insert({Dots[0].x, Dots[0].y, Dots[0].z});
    MakeDots(0);
    EXPECT_TRUE(firstDots.count({Dots[0].x, Dots[0].y, Dots[0].z})) << "same clock, same cloud";
  }
  EXPECT_EQ(firstDots.size(), std::size(clocks));
}

}  // namespace
