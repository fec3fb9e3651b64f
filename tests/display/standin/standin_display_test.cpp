// The stand-in PC driven through the same calls the demo makes, on a fake port that records
// what the stand-in asks of a front end.
#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "display/display.h"
#include "display/standin/keystroke_makers.h"
#include "display/standin/port.h"
#include "display/standin/standin_display.h"
#include "display/standin/test_controls.h"

namespace standin {
namespace {

struct Ended {
  int exitCode;
  std::string consoleText;
};

// What the stand-in asked for, and the input and time it gets back.
class FakePort {
 public:
  void ChangeShownMode(const Machine& machine) {
    log.push_back("mode " + std::to_string(machine.videoMode));
  }
  void FinishFrame(Machine& machine) {
    log.push_back("finish");
    finishedPixels.push_back(machine.frame[FinishedPixelOffset]);
  }
  void ShowFrame(const Machine&, int64_t dueNanos) {
    log.push_back("show");
    shownDues.push_back(dueNanos);
  }
  void WaitUntil(int64_t nanos) {
    waitedUntil.push_back(nanos);
    waitCalledAt.push_back(MonotonicNanos());
    SleepUntil(nanos);
  }
  void PollInput(Machine& machine) {
    ++polls;
    if (pending.empty()) {
      return;
    }
    if (pending.front() == CtrlBreakKeystroke) {
      machine.PressCtrlBreak();
    } else {
      machine.keys.Store(pending.front());
    }
    pending.pop_front();
  }
  void DiscardInput() {
    log.push_back("discard");
    pending.clear();
  }
  void NoteRetrace(int64_t dueNanos, int64_t reachedNanos) {
    notedDues.push_back(dueNanos);
    EXPECT_GE(reachedNanos, dueNanos);
  }
  TimeOfDay ReadLocalTime() { return clock; }
  [[noreturn]] void EndRun(int exitCode, const char* consoleText) {
    log.push_back("end");
    throw Ended{exitCode, consoleText};
  }

  static constexpr uint16_t FinishedPixelOffset = 321;
  std::vector<std::string> log;
  std::vector<uint8_t> finishedPixels;
  std::vector<int64_t> shownDues, waitedUntil, waitCalledAt, notedDues;
  std::deque<uint16_t> pending;  // input the front end has yet to hand over, one a poll
  int polls = 0;
  bool inputWhileWaiting = true;
  bool waitEndsOnInput = false;
  TimeOfDay clock{1, 2, 3, 4};
};

// The front end of the test under way.
FakePort port;

class StandInTest : public ::testing::Test {
 protected:
  static void Open(MachineControls controls = {}, bool paced = false) {
    port = FakePort{};
    ResetStandIn();
    ArmTestControls(controls);
    StartStandIn(paced);
  }
};

TEST_F(StandInTest, GraphicsModeClearsTheFrameAndTextModeLeavesIt) {
  Open();
  SetFramePixel(12345, 200);
  SetVideoMode(VideoModeGraphics);
  EXPECT_EQ(StandInMachine().videoMode, VideoModeGraphics);
  for (int i = 0; i < FrameBytes; ++i) {
    ASSERT_EQ(StandInMachine().frame[i], 0) << i;
  }
  SetFramePixel(63999, 9);
  SetVideoMode(VideoModeText);
  EXPECT_EQ(StandInMachine().videoMode, VideoModeText);
  EXPECT_EQ(StandInMachine().frame[63999], 9);
  EXPECT_EQ(port.log, (std::vector<std::string>{"mode 19", "mode 3"}));
}

TEST_F(StandInTest, GreyPaletteShowsLevelsModulo64) {
  Open();
  SetVideoMode(VideoModeGraphics);
  const auto& dac = StandInMachine().dac;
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

TEST_F(StandInTest, KeyTestLeavesTheKeyInTheBuffer) {
  Open({std::nullopt, 0, std::nullopt});
  EXPECT_TRUE(KeyWaiting());
  EXPECT_TRUE(KeyWaiting());
  EXPECT_EQ(StandInMachine().keys.Count(), 1);
  EXPECT_EQ(StandInMachine().keys.Take(), SpaceBarKeystroke);
}

TEST_F(StandInTest, KeyArrivesRightAfterTheChosenRetrace) {
  Open({std::nullopt, 3, std::nullopt});
  StartConsole();
  for (int retrace = 1; retrace <= 3; ++retrace) {
    EXPECT_FALSE(KeyWaiting()) << retrace;
    WaitRetrace();
  }
  EXPECT_TRUE(KeyWaiting());
  EXPECT_EQ(RetraceCount(), 3u);
}

TEST_F(StandInTest, BreakIsNotedAndStoresAZeroKeystrokeAsTheBiosDoes) {
  Open({std::nullopt, std::nullopt, 2});
  StartConsole();
  WaitRetrace();
  EXPECT_FALSE(StandInMachine().breakNoted);
  WaitRetrace();
  EXPECT_TRUE(StandInMachine().breakNoted);
  ASSERT_TRUE(KeyWaiting());
  EXPECT_EQ(StandInMachine().keys.Count(), 1);
  EXPECT_EQ(StandInMachine().keys.Take(), CtrlBreakKeystroke);
}

TEST_F(StandInTest, BreakAskedForAtRetraceZeroComesAtConsoleStart) {
  Open({std::nullopt, std::nullopt, 0});
  EXPECT_FALSE(StandInMachine().breakNoted) << "not before the handler is installed";
  StartConsole();
  EXPECT_TRUE(StandInMachine().breakNoted);
}

TEST_F(StandInTest, NotedBreakAloneLeavesNoKeyWaiting) {
  Open();
  StartConsole();
  StandInMachine().breakNoted = true;
  EXPECT_FALSE(KeyWaiting());
}

TEST_F(StandInTest, BreakBeforeTheHandlerIsInstalledIsNotNoted) {
  Open();
  StandInMachine().PressCtrlBreak();
  EXPECT_FALSE(StandInMachine().breakNoted);
}

TEST_F(StandInTest, FinishConsoleWithoutABreakDoesNothing) {
  Open({std::nullopt, 0, std::nullopt});
  StartConsole();
  FinishConsole();
  EXPECT_TRUE(KeyWaiting()) << "the key stays for whatever runs next";
  EXPECT_EQ(port.log, std::vector<std::string>{});
}

TEST_F(StandInTest, FinishConsoleAfterABreakDropsTypedAheadInputAndEndsAsDosDoes) {
  Open();
  StartConsole();
  port.pending = {CtrlBreakKeystroke, SpaceBarKeystroke, EscKeystroke};
  KeyWaiting();
  KeyWaiting();
  ASSERT_TRUE(StandInMachine().breakNoted);
  try {
    FinishConsole();
    FAIL() << "FinishConsole returned after a Ctrl-Break";
  } catch (const Ended& ended) {
    EXPECT_EQ(ended.exitCode, 255);
    EXPECT_EQ(ended.consoleText, "^C\r\n");
  }
  EXPECT_EQ(port.log, (std::vector<std::string>{"discard", "end"}));
  EXPECT_FALSE(StandInMachine().keys.Waiting()) << "the buffer is emptied before the end";
  EXPECT_TRUE(port.pending.empty()) << "input typed ahead is dropped";
}

TEST_F(StandInTest, InputReachesTheBufferThroughThePort) {
  Open();
  port.pending = {EnterKeystroke};
  ASSERT_TRUE(KeyWaiting());
  EXPECT_EQ(StandInMachine().keys.Take(), EnterKeystroke);
}

TEST_F(StandInTest, TheClockIsThePortsUnlessFixed) {
  Open();
  TimeOfDay time = ReadTimeOfDay();
  EXPECT_EQ(time.hours, 1);
  EXPECT_EQ(time.hundredths, 4);
  Open({TimeOfDay{12, 34, 56, 78}, std::nullopt, std::nullopt});
  time = ReadTimeOfDay();
  EXPECT_EQ(time.hours, 12);
  EXPECT_EQ(time.minutes, 34);
  EXPECT_EQ(time.seconds, 56);
  EXPECT_EQ(time.hundredths, 78);
}

// The draw pass follows the retrace; the frame is finished at whichever display call comes
// next, once, with what was drawn.
TEST_F(StandInTest, EachFrameIsFinishedOnceAtTheDisplayCallAfterItsDrawPass) {
  Open();
  SetVideoMode(VideoModeGraphics);
  WaitRetrace();  // nothing drawn before the first retrace, so nothing finished
  SetFramePixel(FakePort::FinishedPixelOffset, 7);
  KeyWaiting();
  KeyWaiting();
  WaitRetrace();
  SetFramePixel(FakePort::FinishedPixelOffset, 8);
  WaitRetrace();
  SetFramePixel(FakePort::FinishedPixelOffset, 9);
  SetVideoMode(VideoModeText);
  FinishConsole();
  EXPECT_EQ(port.log, (std::vector<std::string>{"mode 19", "show", "finish", "show", "finish",
                                                "show", "finish", "mode 3"}));
  EXPECT_EQ(port.finishedPixels, (std::vector<uint8_t>{7, 8, 9}));
  EXPECT_EQ(RetraceCount(), 3u);
}

TEST_F(StandInTest, UnpacedRetracesNeverWaitForAMomentToCome) {
  Open({}, false);
  for (int retrace = 0; retrace < 5; ++retrace) {
    WaitRetrace();
  }
  ASSERT_EQ(port.waitedUntil.size(), 5u);
  for (size_t i = 0; i < port.waitedUntil.size(); ++i) {
    EXPECT_LE(port.waitedUntil[i], port.waitCalledAt[i]) << i;
  }
  EXPECT_TRUE(port.notedDues.empty());
  EXPECT_GE(port.polls, 5) << "input is read at every retrace";
}

TEST_F(StandInTest, PacedRetracesShowTheFrameThenWaitUntilItsRetraceIsDue) {
  Open({}, true);
  for (int retrace = 0; retrace < 3; ++retrace) {
    WaitRetrace();
  }
  ASSERT_EQ(port.shownDues.size(), 3u);
  EXPECT_EQ(port.notedDues, port.shownDues);
  for (size_t i = 1; i < port.shownDues.size(); ++i) {
    EXPECT_GT(port.shownDues[i], port.shownDues[i - 1]) << "never the same retrace twice";
  }
  for (int64_t wakeBy : port.waitedUntil) {
    EXPECT_LE(wakeBy, port.shownDues.back()) << "no wait past the retrace";
  }
  EXPECT_GT(port.polls, 3) << "input is read while waiting";
  EXPECT_EQ(Pacing().Frames(), 3u);
}

TEST_F(StandInTest, PacedRetracesWithoutInputToReadAreOneWaitEach) {
  Open({}, true);
  port.inputWhileWaiting = false;
  for (int retrace = 0; retrace < 3; ++retrace) {
    WaitRetrace();
  }
  EXPECT_EQ(port.waitedUntil, port.shownDues);
  EXPECT_EQ(port.notedDues, port.shownDues);
}

// A front end whose wait returns early once input has come: each wait is for the retrace itself,
// with the input read before it, rather than one every few milliseconds.
TEST_F(StandInTest, PacedRetracesWokenByInputWaitForTheRetraceItself) {
  Open({}, true);
  port.waitEndsOnInput = true;
  for (int retrace = 0; retrace < 3; ++retrace) {
    WaitRetrace();
  }
  EXPECT_EQ(port.waitedUntil, port.shownDues);
  EXPECT_EQ(port.notedDues, port.shownDues);
  EXPECT_GE(port.polls, 3) << "input is read before each wait";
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

TEST(KeystrokeOfTest, PutsTheScanCodeOverTheCharacterAndNeverMakesACtrlBreak) {
  const struct {
    uint8_t scanCode;
    uint8_t character;
    uint16_t keystroke;
  } cases[] = {
      {0x39, ' ', SpaceBarKeystroke},
      {0x1C, '\r', EnterKeystroke},
      {UnnamedScanCode, 'q', 0x0171},
      {0x3B, 0, 0x3B00},  // F1: a key without a character
      {0, 'a', 0x0061},
      {0, 0, 0x0100},  // neither: stored as a key of its own, not the Ctrl-Break zero
  };
  for (const auto& c : cases) {
    EXPECT_EQ(KeystrokeOf(c.scanCode, c.character), c.keystroke)
        << int(c.scanCode) << " " << int(c.character);
  }
}

}  // namespace

// The front end the stand-in is linked with here: the fake port of the test under way.
void ChangeShownMode(const Machine& machine) {
  port.ChangeShownMode(machine);
}
void FinishFrame(Machine& machine) {
  port.FinishFrame(machine);
}
void ShowFrame(const Machine& machine, int64_t dueNanos) {
  port.ShowFrame(machine, dueNanos);
}
bool InputWhileWaiting() {
  return port.inputWhileWaiting;
}
bool WaitEndsOnInput() {
  return port.waitEndsOnInput;
}
void WaitUntil(int64_t nanos) {
  port.WaitUntil(nanos);
}
void PollInput(Machine& machine) {
  port.PollInput(machine);
}
void DiscardInput() {
  port.DiscardInput();
}
void NoteRetrace(int64_t dueNanos, int64_t reachedNanos) {
  port.NoteRetrace(dueNanos, reachedNanos);
}
TimeOfDay ReadLocalTime() {
  return port.ReadLocalTime();
}
void EndRun(int exitCode, const char* consoleText) {
  port.EndRun(exitCode, consoleText);
}

}  // namespace standin
