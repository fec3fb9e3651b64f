#include "display/host/presenters/vsync_timing.h"

#include <gtest/gtest.h>

namespace host {
namespace {

constexpr int64_t Ms = 1'000'000;
constexpr int64_t T0 = 1'000 * Ms;
constexpr int64_t Hz60 = 16'666'666;

// A present that waited for the refresh and came back at the given moment.
void PresentReturningAt(VsyncTiming& timing, int64_t returned) {
  timing.NotePresent(returned - 5 * Ms, returned, returned + 10 * Ms);
}

TEST(VsyncTimingTest, PresentsAlwaysWithoutVsyncOrBeforeTheRefreshesAreKnown) {
  VsyncTiming off(false);
  off.SetRefreshPeriod(Hz60);
  PresentReturningAt(off, T0);
  EXPECT_TRUE(off.ShouldPresent(T0 + 1 * Ms, T0 + 2 * Ms));

  VsyncTiming noPeriod(true);
  PresentReturningAt(noPeriod, T0);  // a refresh seen, but one gap is needed for a period
  EXPECT_EQ(noPeriod.RefreshPeriod(), 0);
  EXPECT_TRUE(noPeriod.ShouldPresent(T0 + 1 * Ms, T0 + 2 * Ms));

  VsyncTiming noRefreshSeen(true);
  noRefreshSeen.SetRefreshPeriod(Hz60);
  EXPECT_TRUE(noRefreshSeen.ShouldPresent(T0 + 1 * Ms, T0 + 2 * Ms));
}

TEST(VsyncTimingTest, SkipsAPresentWhoseRefreshWouldFallAfterTheRetrace) {
  // Refreshes at T0 + k x 16.67 ms; a present returns at the first one after now and needs a
  // millisecond's room before the retrace.
  struct Case {
    int64_t now, due;
    bool present;
  };
  const Case cases[] = {
      {T0 + 2 * Ms, T0 + Hz60 + 1 * Ms, true},       // exactly the margin
      {T0 + 2 * Ms, T0 + Hz60 + 1 * Ms - 1, false},  // a nanosecond short
      {T0 + 2 * Ms, T0 + 30 * Ms, true},
      {T0, T0 + 10 * Ms, false},  // at a refresh: the next one is a whole period away
      {T0, T0 + Hz60 + 1 * Ms, true},
      {T0 + 5 * Hz60 + 3 * Ms, T0 + 6 * Hz60 + 1 * Ms, true},  // many periods on
      {T0 + 5 * Hz60 + 3 * Ms, T0 + 6 * Hz60, false},
      {T0 - 3 * Ms, T0 + 10 * Ms, false},  // a clock read just before the last return
  };
  VsyncTiming timing(true);
  timing.SetRefreshPeriod(Hz60);
  PresentReturningAt(timing, T0);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "now " << c.now - T0 << " due " << c.due - T0);
    EXPECT_EQ(timing.ShouldPresent(c.now, c.due), c.present);
  }
}

TEST(VsyncTimingTest, MeasuresTheShortestPlausibleGapBetweenPresentsThatWaited) {
  struct Present {
    int64_t started, returned;
  };
  struct Case {
    const char* what;
    Present presents[4];
    int64_t period;
  };
  const Case cases[] = {
      {"steady 60 Hz",
       {{0, 16 * Ms}, {17 * Ms, 33 * Ms}, {34 * Ms, 50 * Ms}, {51 * Ms, 66 * Ms}},
       16 * Ms},
      {"a missed refresh leaves the shortest gap",
       {{0, 10 * Ms}, {11 * Ms, 43 * Ms}, {44 * Ms, 60 * Ms}, {61 * Ms, 92 * Ms}},
       17 * Ms},
      {"a present that did not wait is no refresh",
       {{0, 10 * Ms}, {20 * Ms, 20 * Ms + Ms / 2}, {21 * Ms, 30 * Ms}, {31 * Ms, 50 * Ms}},
       20 * Ms},
      {"gaps under 4 ms or over 50 ms are not believed",
       {{0, 10 * Ms}, {11 * Ms, 13 * Ms}, {20 * Ms, 80 * Ms}, {81 * Ms, 83 * Ms}},
       0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    VsyncTiming timing(true);
    for (const Present& p : c.presents) {
      timing.NotePresent(T0 + p.started, T0 + p.returned, INT64_MAX);
    }
    EXPECT_EQ(timing.RefreshPeriod(), c.period);
  }
  // The display mode's word beats the measurement.
  VsyncTiming told(true);
  told.SetRefreshPeriod(Hz60);
  told.NotePresent(T0, T0 + 10 * Ms, INT64_MAX);
  told.NotePresent(T0 + 11 * Ms, T0 + 20 * Ms, INT64_MAX);
  EXPECT_EQ(told.RefreshPeriod(), Hz60);
}

TEST(VsyncTimingTest, GivesUpWaitingWhenTooManyOfAWindowOfPresentsOverrun) {
  // The verdict comes on each window's last present, for the overruns within that window.
  struct Case {
    int overruns;
    bool givesUp;
  };
  const Case cases[] = {{0, false},
                        {VsyncTiming::TolerableOverruns, false},
                        {VsyncTiming::TolerableOverruns + 1, true},
                        {VsyncTiming::JudgedPresents, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.overruns);
    VsyncTiming timing(true);
    int64_t now = T0;
    for (int window = 0; window < 2; ++window) {
      for (int i = 0; i < VsyncTiming::JudgedPresents; ++i) {
        const int64_t due = now + 10 * Ms;
        const bool overrun = i < c.overruns;
        const int64_t returned = overrun ? due + 1 : due;
        const bool verdict = timing.NotePresent(now, returned, due);
        ASSERT_EQ(verdict, c.givesUp && i == VsyncTiming::JudgedPresents - 1)
            << "window " << window << " present " << i;
        now = due + 4 * Ms;
      }
    }
  }
}

TEST(VsyncTimingTest, CountsEachWindowAfreshAndNothingOnceVsyncIsOff) {
  VsyncTiming timing(true);
  int64_t now = T0;
  // Half the overruns at the end of one window and half at the start of the next: neither
  // window has too many.
  const int half = VsyncTiming::TolerableOverruns / 2 + 1;
  for (int i = 0; i < 2 * VsyncTiming::JudgedPresents; ++i) {
    const int64_t due = now + 10 * Ms;
    const bool overrun =
        i >= VsyncTiming::JudgedPresents - half && i < VsyncTiming::JudgedPresents + half;
    ASSERT_FALSE(timing.NotePresent(now, overrun ? due + Ms : due, due)) << i;
    now = due + 4 * Ms;
  }
  timing.StopVsync();
  for (int i = 0; i < 2 * VsyncTiming::JudgedPresents; ++i) {
    ASSERT_FALSE(timing.NotePresent(now, now + 20 * Ms, now + Ms)) << i;
    now += 21 * Ms;
  }
  EXPECT_FALSE(timing.Vsync());
}

}  // namespace
}  // namespace host
