#include "display/host/animated_png.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <iterator>

#include "display/host/capture.h"
#include "display/host/process_signals.h"
#include "display/standin/retrace_schedule.h"

namespace host {
namespace {

TEST(ChangedRectangle, HoldsEveryChangedPixelAndNoMore) {
  const struct {
    std::initializer_list<int> changed;  // offsets into the frame
    FrameRectangle expected;
  } cases[] = {
      {{0}, {0, 0, 1, 1}},
      {{FrameBytes - 1}, {FrameWidth - 1, FrameHeight - 1, 1, 1}},
      {{5 * FrameWidth + 7}, {7, 5, 1, 1}},
      // The leftmost and the rightmost change on different rows than the top and bottom.
      {{10 * FrameWidth + 100, 20 * FrameWidth + 3, 30 * FrameWidth + 250, 40 * FrameWidth + 120},
       {3, 10, 248, 31}},
      {{FrameWidth - 1, (FrameHeight - 1) * FrameWidth}, {0, 0, FrameWidth, FrameHeight}},
  };
  for (const auto& c : cases) {
    standin::Machine before;
    standin::Machine after;
    for (const int offset : c.changed) {
      after.frame[offset] = 63;
    }
    const FrameRectangle got = ChangedRectangle(before, after);
    EXPECT_EQ(got.x, c.expected.x);
    EXPECT_EQ(got.y, c.expected.y);
    EXPECT_EQ(got.width, c.expected.width);
    EXPECT_EQ(got.height, c.expected.height);
  }
}

TEST(ChangedRectangle, AnUnchangedFrameStoresOnePixel) {
  standin::Machine frame;
  frame.frame[1234] = 9;
  const FrameRectangle got = ChangedRectangle(frame, frame);
  EXPECT_EQ(got.width * got.height, 1);
}

TEST(ChangedRectangle, MemoryPastTheShownFrameIsNoChange) {
  standin::Machine before;
  standin::Machine after;
  after.frame[FrameBytes] = 1;
  const FrameRectangle got = ChangedRectangle(before, after);
  EXPECT_EQ(got.width * got.height, 1);
}

TEST(FrameDelayMillis, EveryFrameStartsWithinHalfAMillisecondOfItsRetrace) {
  const standin::RetraceSchedule schedule;
  int64_t startMillis = 0;
  // More than a turn, and far enough that a drift of a microsecond a frame would show.
  for (uint32_t frame = 0; frame < 100'000; ++frame) {
    const int64_t dueMicros = schedule.Due(frame) / 1000;
    ASSERT_LE(std::abs(startMillis * 1000 - dueMicros), 500) << "frame " << frame;
    startMillis += FrameDelayMillis(frame);
  }
}

class AnimatedPngCaptureTest : public ::testing::Test {
 protected:
  void SetUp() override {
    directory_ = std::filesystem::temp_directory_path() /
                 ("dotcloud-animated-test-" + std::to_string(getpid()));
    std::filesystem::create_directories(directory_);
  }
  void TearDown() override { std::filesystem::remove_all(directory_); }
  bool Empty() const { return std::filesystem::is_empty(directory_); }
  std::string Path() const { return (directory_ / "turn.apng").string(); }
  std::filesystem::path directory_;
};

// Each way of keeping the file until it is finished; the unnamed one where /tmp offers it, as
// the file systems a user writes to do.
const struct {
  AnimatedPngCapture::Temporary kind;
  const char* name;
  bool seenWhileWriting;
} Temporaries[] = {
    {AnimatedPngCapture::Temporary::Named, "named", true},
    {AnimatedPngCapture::Temporary::UnnamedWhereOffered, "unnamed", false},
};

TEST_F(AnimatedPngCaptureTest, APaletteChangeFailsAndLeavesNothing) {
  for (const auto& temporary : Temporaries) {
    SCOPED_TRACE(temporary.name);
    AnimatedPngCapture capture(Path(), 10, temporary.kind);
    standin::Machine machine;
    std::string error;
    ASSERT_TRUE(capture.Write(machine, error)) << error;
    // The named temporary sits beside where the file goes; the unnamed one is nowhere.
    EXPECT_EQ(!Empty(), temporary.seenWhileWriting);
    machine.dac.Load(3, 17, 0, 0);
    EXPECT_FALSE(capture.Write(machine, error));
    EXPECT_NE(error.find("palette"), std::string::npos) << error;
    EXPECT_TRUE(Empty());
  }
}

TEST_F(AnimatedPngCaptureTest, OnlyAFinishedCaptureAppears) {
  for (const auto& temporary : Temporaries) {
    SCOPED_TRACE(temporary.name);
    standin::Machine machine;
    std::string error;
    {
      AnimatedPngCapture abandoned(Path(), 10, temporary.kind);
      ASSERT_TRUE(abandoned.Write(machine, error)) << error;
      abandoned.Abandon();
      EXPECT_TRUE(Empty());
    }
    AnimatedPngCapture none(Path(), 10, temporary.kind);
    EXPECT_TRUE(none.Finish(error)) << error;
    EXPECT_TRUE(Empty());
    // Twice, so that the second replaces the first.
    for (int run = 0; run < 2; ++run) {
      AnimatedPngCapture finished(Path(), 2, temporary.kind);
      ASSERT_TRUE(finished.Write(machine, error)) << error;
      ASSERT_TRUE(finished.Write(machine, error)) << error;
      EXPECT_TRUE(finished.Full());
      EXPECT_FALSE(finished.Write(machine, error));
      ASSERT_TRUE(finished.Finish(error)) << error;
      EXPECT_EQ(std::distance(std::filesystem::directory_iterator(directory_),
                              std::filesystem::directory_iterator()),
                1);
      EXPECT_TRUE(std::filesystem::is_regular_file(Path()));
    }
    std::filesystem::remove(Path());
  }
}

// Scaled, the frames are of 24-bit colour and need no palette: a change of it is drawn.
TEST_F(AnimatedPngCaptureTest, AScaledCaptureDrawsAPaletteChange) {
  AnimatedPngCapture capture(Path(), 10, AnimatedPngCapture::Temporary::UnnamedWhereOffered,
                             standin::Size{640, 480});
  standin::Machine machine;
  machine.frame[1000] = 3;
  std::string error;
  ASSERT_TRUE(capture.Write(machine, error)) << error;
  machine.dac.Load(3, 17, 0, 0);
  ASSERT_TRUE(capture.Write(machine, error)) << error;
  ASSERT_TRUE(capture.Finish(error)) << error;
  EXPECT_TRUE(std::filesystem::is_regular_file(Path()));
}

// A screenshot or a frame may be written while the animation is being written: an end from a
// signal handler then still finds the animation's temporary, and the screenshot's once forgotten
// is never removed.
TEST_F(AnimatedPngCaptureTest, AnEndFromASignalRemovesTheTemporaryAfterAScreenshot) {
  standin::Machine machine;
  std::string error;
  AnimatedPngCapture capture(Path(), 10);
  ASSERT_TRUE(capture.Write(machine, error)) << error;
  bool exists = false;
  ASSERT_TRUE(WriteNewFile(directory_.string(), "shot.png", {1, 2, 3}, exists, error)) << error;
  RemoveUnfinishedFiles();
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(directory_),
                          std::filesystem::directory_iterator()),
            1);
  EXPECT_TRUE(std::filesystem::is_regular_file(directory_ / "shot.png"));
  capture.Abandon();
}

}  // namespace
}  // namespace host
