// The stand-in PC on Linux, headless, driven through the same calls the demo makes.
#include "display/host/host_display.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "display/display.h"
#include "display/standin/standin_display.h"

namespace host {
namespace {

TEST(HostDisplayTest, CapturesEachFrameAfterItsDrawPass) {
  const auto directory = std::filesystem::temp_directory_path() /
                         ("dotcloud-display-test-" + std::to_string(getpid()));
  HostSettings settings;
  settings.presenter = "headless";
  settings.captureDirectory = directory.string();
  std::string error;
  ASSERT_TRUE(OpenHostDisplay(settings, error)) << error;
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
  CloseHostDisplay();
  std::filesystem::remove_all(directory);
}

TEST(HostDisplayTest, KeyAskedForAfterRetraceZeroIsWaitingBeforeStartUp) {
  HostSettings settings;
  settings.presenter = "headless";
  settings.keyAfter = 0;
  std::string error;
  ASSERT_TRUE(OpenHostDisplay(settings, error)) << error;
  EXPECT_TRUE(KeyWaiting());
  EXPECT_EQ(standin::StandInMachine().keys.Take(), SpaceBarKeystroke);
  CloseHostDisplay();
}

}  // namespace
}  // namespace host
