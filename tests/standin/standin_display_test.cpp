// The host's stand-in PC, driven through the same calls the demo makes, with the headless
// presenter.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "display/display.h"
#include "display/host/host_display.h"

namespace host {
namespace {

class HostDisplayTest : public ::testing::Test {
 protected:
  void Open(HostSettings settings = {}) {
    settings.presenter = PresenterKind::Headless;
    std::string error;
    ASSERT_TRUE(OpenHostDisplay(settings, error)) << error;
  }
  void TearDown() override { CloseHostDisplay(); }
};

TEST_F(HostDisplayTest, GraphicsModeClearsTheFrameAndTextModeLeavesIt) {
  Open();
  SetFramePixel(12345, 200);
  SetVideoMode(VideoModeGraphics);
  EXPECT_EQ(HostMachine().videoMode, VideoModeGraphics);
  for (int i = 0; i < FrameBytes; ++i) {
    ASSERT_EQ(HostMachine().frame[i], 0) << i;
  }
  SetFramePixel(63999, 9);
  SetVideoMode(VideoModeText);
  EXPECT_EQ(HostMachine().videoMode, VideoModeText);
  EXPECT_EQ(HostMachine().frame[63999], 9);
}

TEST_F(HostDisplayTest, GreyPaletteShowsLevelsModulo64) {
  Open();
  SetVideoMode(VideoModeGraphics);
  const auto& dac = HostMachine().dac;
  EXPECT_EQ(dac.Entry(1), (std::array<uint8_t, 3>{0, 0, 42})) << "the BIOS palette, before";
  SetGreyPalette();
  for (int i = 0; i < DacEntries; ++i) {
    const auto level = static_cast<uint8_t>(i % 64);
    ASSERT_EQ(dac.Entry(i), (std::array<uint8_t, 3>{level, level, level})) << i;
  }
  for (int black : {0, 64, 128, 192}) {
    EXPECT_EQ(dac.Entry(black)[0], 0);
  }
  for (int white : {63, 127, 191, 255}) {
    EXPECT_EQ(dac.Entry(white)[0], 63);
  }
  EXPECT_EQ(dac.Entry(202)[0], 10);
  EXPECT_EQ(dac.Entry(252)[0], 60);
}

TEST(DacTest, DataPortCyclesComponentsAndKeepsSixBits) {
  Dac dac;
  dac.WriteIndex(254);
  for (uint8_t value : {0xFF, 0x40, 0x41, 1, 2, 3, 4}) {
    dac.WriteData(value);
  }
  EXPECT_EQ(dac.Entry(254), (std::array<uint8_t, 3>{63, 0, 1}));
  EXPECT_EQ(dac.Entry(255), (std::array<uint8_t, 3>{1, 2, 3}));
  EXPECT_EQ(dac.Entry(0)[0], 4) << "the index wraps after entry 255";
  dac.WriteIndex(7);
  dac.WriteData(5);
  dac.WriteIndex(8);  // a fresh index restarts at red
  dac.WriteData(6);
  EXPECT_EQ(dac.Entry(7)[0], 5);
  EXPECT_EQ(dac.Entry(8)[0], 6);
}

TEST_F(HostDisplayTest, KeyTestLeavesTheKeyInTheBuffer) {
  HostSettings settings;
  settings.keyAfter = 0;
  Open(settings);
  EXPECT_TRUE(KeyWaiting());
  EXPECT_TRUE(KeyWaiting());
  EXPECT_EQ(HostMachine().keys.Count(), 1);
}

TEST_F(HostDisplayTest, KeyArrivesRightAfterTheChosenRetrace) {
  HostSettings settings;
  settings.keyAfter = 3;
  Open(settings);
  StartConsole();
  for (int retrace = 1; retrace <= 3; ++retrace) {
    EXPECT_FALSE(KeyWaiting()) << retrace;
    WaitRetrace();
  }
  EXPECT_TRUE(KeyWaiting());
  EXPECT_EQ(HostRetraceCount(), 3u);
}

TEST_F(HostDisplayTest, BreakIsNotedAndStoresAZeroKeystrokeAsTheBiosDoes) {
  HostSettings settings;
  settings.breakAfter = 2;
  Open(settings);
  StartConsole();
  WaitRetrace();
  EXPECT_FALSE(HostMachine().breakNoted);
  WaitRetrace();
  EXPECT_TRUE(HostMachine().breakNoted);
  ASSERT_TRUE(KeyWaiting());
  EXPECT_EQ(HostMachine().keys.Count(), 1);
  EXPECT_EQ(HostMachine().keys.Take(), 0);
}

TEST_F(HostDisplayTest, NotedBreakAloneLeavesNoKeyWaiting) {
  Open();
  StartConsole();
  HostMachine().breakNoted = true;
  EXPECT_FALSE(KeyWaiting());
}

TEST_F(HostDisplayTest, BreakBeforeTheHandlerIsInstalledIsNotNoted) {
  Open();
  HostMachine().PressCtrlBreak();
  EXPECT_FALSE(HostMachine().breakNoted);
}

TEST_F(HostDisplayTest, FinishConsoleWithoutABreakDoesNothing) {
  HostSettings settings;
  settings.keyAfter = 0;
  Open(settings);
  StartConsole();
  FinishConsole();
  EXPECT_TRUE(KeyWaiting()) << "the key stays for whatever runs next";
}

TEST(KeyboardBufferTest, HoldsFifteenKeystrokesInOrder) {
  KeyboardBuffer keys;
  for (uint16_t k = 1; k <= 16; ++k) {
    keys.Store(k);
  }
  EXPECT_EQ(keys.Count(), KeyboardBuffer::Capacity);
  for (uint16_t k = 1; k <= 15; ++k) {
    EXPECT_EQ(keys.Take(), k);
  }
  EXPECT_FALSE(keys.Waiting());
}

TEST_F(HostDisplayTest, CapturesEachFrameAfterItsDrawPass) {
  const auto directory = std::filesystem::temp_directory_path() /
                         ("dotcloud-display-test-" + std::to_string(getpid()));
  HostSettings settings;
  settings.captureDirectory = directory.string();
  Open(settings);
  SetVideoMode(VideoModeGraphics);
  WaitRetrace();
  SetFramePixel(321, 230);
  EXPECT_FALSE(std::filesystem::exists(directory / "frame-000001.png")) << "not before the draw";
  WaitRetrace();
  EXPECT_TRUE(std::filesystem::exists(directory / "frame-000001.png"));
  SetFramePixel(322, 231);
  KeyWaiting();
  EXPECT_TRUE(std::filesystem::exists(directory / "frame-000002.png"));
  KeyWaiting();
  SetVideoMode(VideoModeText);
  EXPECT_FALSE(std::filesystem::exists(directory / "frame-000003.png")) << "one file per retrace";
  std::filesystem::remove_all(directory);
}

}  // namespace
}  // namespace host
