#include "display/standin/retrace_schedule.h"

#include <gtest/gtest.h>

namespace standin {
namespace {

constexpr int64_t Start = 5'000'000'000;

TEST(RetraceScheduleTest, RetracesFallAtWholeMultiplesOfThePeriodWithoutDrift) {
  const RetraceSchedule schedule(Start);
  EXPECT_EQ(schedule.Due(0), Start);
  EXPECT_EQ(schedule.Due(1), Start + 14'268'123);  // 1796/125875 s, rounded down
  // 125875 retraces take exactly 1796 s, and a day's worth still lands on the exact figure.
  EXPECT_EQ(schedule.Due(125'875), Start + 1'796'000'000'000);
  EXPECT_EQ(schedule.Due(125'875 * 48), Start + 48 * 1'796'000'000'000);
  for (uint64_t n = 1; n < 2000; ++n) {
    const int64_t interval = schedule.Due(n) - schedule.Due(n - 1);
    ASSERT_GE(interval, 14'268'123);
    ASSERT_LE(interval, 14'268'124);
  }
}

TEST(RetraceScheduleTest, NextAfterNeverReturnsARetraceAlreadyBegun) {
  const RetraceSchedule schedule(Start);
  struct Case {
    int64_t now;
    uint64_t next;
  };
  const Case cases[] = {
      {Start - 1, 0},
      {Start, 1},  // retrace 0 begins at the very moment: it is under way
      {schedule.Due(1) - 1, 1},
      {schedule.Due(1), 2},
      {schedule.Due(1) + 1, 2},
      {schedule.Due(700) - 1, 700},
      {schedule.Due(125'875 * 30), 125'875 * 30 + 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.now - Start);
    EXPECT_EQ(schedule.NextAfter(c.now), c.next);
  }
}

TEST(PacingStatisticsTest, CountsLateAndMissedRetracesAndIntervals) {
  const RetraceSchedule schedule(0);
  PacingStatistics statistics;
  statistics.Record(1, schedule.Due(1), schedule.Due(1) + 100'000);
  statistics.Record(2, schedule.Due(2), schedule.Due(2) + 3'000'000);  // late
  statistics.Record(4, schedule.Due(4), schedule.Due(4));              // missed one
  EXPECT_EQ(statistics.Frames(), 3u);
  EXPECT_EQ(statistics.Late(), 2u);
  EXPECT_NEAR(statistics.MeanIntervalMillis(), (schedule.Due(4) - schedule.Due(1) - 0.1e6) / 2e6,
              1e-6);
  EXPECT_NEAR(statistics.WorstIntervalMillis(), (schedule.Due(4) - schedule.Due(2) - 3e6) / 1e6,
              1e-6);
}

}  // namespace
}  // namespace standin
