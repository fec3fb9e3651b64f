// Sends a process one signal and then another a few microseconds later, closer together than a
// shell's kill can: signal_pair PID FIRST SECOND GAP_MICROS, the signals by number.
#include <signal.h>
#include <time.h>

#include <cstdio>
#include <cstdlib>

namespace {

long long NowNanos() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<long long>(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 5) {
    std::fprintf(stderr, "usage: signal_pair PID FIRST SECOND GAP_MICROS\n");
    return 2;
  }
  const pid_t process = static_cast<pid_t>(std::atol(argv[1]));
  const int first = std::atoi(argv[2]);
  const int second = std::atoi(argv[3]);
  const long long gapNanos = std::atoll(argv[4]) * 1000;
  // A sleep this short would be rounded up to the scheduler's tick: the gap is waited out.
  const long long start = NowNanos();
  if (kill(process, first) != 0) {
    std::perror("kill");
    return 1;
  }
  while (NowNanos() - start < gapNanos) {
  }
  if (kill(process, second) != 0) {
    // Gone already: the first signal ended it sooner than the gap.
    return 0;
  }
  return 0;
}
