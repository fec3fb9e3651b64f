#include <gtest/gtest.h>

#include <vector>

#include "demo/angles.h"
#include "demo/cloud.h"
#include "demo/driver.h"
#include "demo/frame_lists.h"
#include "demo/projection.h"
#include "demo/trig_table.h"
#include "demo/tunables.h"
#include "tests/demo/recording_display.h"

namespace {

class DriverTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetRecorder();
    AngleZ = AngleY = AngleX = 0;
    for (auto& row : FrameOffset) {
      row[0] = row[1] = 0;
    }
    LastDot = 100;
  }
  void TearDown() override { LastDot = 100; }

  // The pixel writes an erase and a draw of the given projection make, in order.
  static std::vector<DisplayCall> Pass(const std::vector<uint16_t>& offsets,
                                       const std::vector<uint8_t>& shades, bool erase) {
    std::vector<DisplayCall> calls;
    for (size_t i = 0; i < offsets.size(); ++i) {
      if (offsets[i] != 0) {
        calls.push_back({"SetFramePixel", offsets[i], erase ? 0 : shades[i]});
      }
    }
    return calls;
  }

  struct Projection {
    std::vector<uint16_t> offsets;
    std::vector<uint8_t> shades;
  };

  // The cloud as the driver will see it, projected at the angles reached after `steps` steps.
  static Projection ProjectAfterSteps(int steps) {
    AngleZ = static_cast<int16_t>((2 * steps) % 720);
    AngleY = static_cast<int16_t>(steps % 720);
    AngleX = static_cast<int16_t>((2 * steps) % 720);
    LoadAngles();
    ProjectPage(LastDot, 0);
    Projection projection;
    for (int i = 0; i <= LastDot; ++i) {
      projection.offsets.push_back(FrameOffset[i][0]);
      projection.shades.push_back(FrameShade[i][0]);
    }
    return projection;
  }
};

TEST_F(DriverTest, KeyWaitingBeforeStartGivesExactlyOnePassInTheFixedOrder) {
  Recorder.keyTestsBeforeKey = 0;
  RunDotCloud();
  const std::vector<DisplayCall> recorded = Recorder.calls;

  // The expected pixel writes come from the same cloud, projected independently of the loop.
  BuildTrigTable();
  Recorder.calls.clear();
  MakeDots(LastDot);
  const Projection unturned = ProjectAfterSteps(0);
  const Projection turnedOnce = ProjectAfterSteps(1);

  std::vector<DisplayCall> expected = {{"StartConsole"},
                                       {"ReadTimeOfDay"},
                                       {"SetVideoMode", VideoModeGraphics},
                                       {"SetGreyPalette"},
                                       {"WaitRetrace"}};
  // Frame 1 erases the start-up page 1 (never drawn) and draws page 0, both unturned.
  for (const auto& call : Pass(unturned.offsets, unturned.shades, true))
    expected.push_back(call);
  for (const auto& call : Pass(unturned.offsets, unturned.shades, false))
    expected.push_back(call);
  expected.push_back({"WaitRetrace"});
  // Frame 2 erases page 0 and draws page 1, made after one step of the angles.
  for (const auto& call : Pass(unturned.offsets, unturned.shades, true))
    expected.push_back(call);
  for (const auto& call : Pass(turnedOnce.offsets, turnedOnce.shades, false)) {
    expected.push_back(call);
  }
  expected.push_back({"KeyWaiting"});
  expected.push_back({"SetVideoMode", VideoModeText});
  expected.push_back({"FinishConsole"});

  EXPECT_EQ(recorded, expected);
  EXPECT_GT(Pass(unturned.offsets, unturned.shades, false).size(), 10u) << "dots were drawn";
}

TEST_F(DriverTest, LoopsUntilAKeyIsWaitingTestingOncePerPass) {
  Recorder.keyTestsBeforeKey = 4;
  RunDotCloud();
  const std::vector<DisplayCall> calls = CallsOtherThanPixels();
  int retraces = 0;
  int keyTests = 0;
  for (const DisplayCall& call : calls) {
    retraces += call.name == "WaitRetrace";
    if (call.name == "KeyWaiting") {
      ++keyTests;
      EXPECT_EQ(retraces, 2 * keyTests) << "the key test closes each pass of two frames";
    }
  }
  EXPECT_EQ(keyTests, 5);
  EXPECT_EQ(retraces, 10);
  ASSERT_GE(calls.size(), 2u);
  EXPECT_EQ(calls[calls.size() - 2], (DisplayCall{"SetVideoMode", VideoModeText}));
  EXPECT_EQ(calls.back().name, "FinishConsole");
}

TEST_F(DriverTest, TenthFrameShowsTheAnglesAfterNineSteps) {
  Recorder.keyTestsBeforeKey = 4;
  RunDotCloud();
  const std::vector<uint8_t> shown = Recorder.frame;
  Recorder.calls.clear();
  MakeDots(LastDot);
  const Projection ninth = ProjectAfterSteps(9);
  std::vector<uint8_t> expected(65536, 0);
  for (size_t i = 0; i < ninth.offsets.size(); ++i) {
    if (ninth.offsets[i] != 0) {
      expected[ninth.offsets[i]] = ninth.shades[i];
    }
  }
  EXPECT_EQ(shown, expected) << "only the last page's dots remain, on a cleared screen";
}

TEST_F(DriverTest, NegativeLastDotKeepsTheScreenBlack) {
  LastDot = -1;
  Recorder.keyTestsBeforeKey = 2;
  RunDotCloud();
  for (const DisplayCall& call : Recorder.calls) {
    EXPECT_NE(call.name, "SetFramePixel");
  }
  EXPECT_EQ(Recorder.keyTests, 3);
}

}  // namespace
