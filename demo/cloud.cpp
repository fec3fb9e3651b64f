#include "demo/cloud.h"

#include "display/display.h"

Dot Dots[DotCapacity];

static uint32_t RandomState;

static void SeedRandom() {
  const TimeOfDay now = ReadTimeOfDay();
  // The two words DOS returns in DX (seconds, hundredths) and CX (hours, minutes).
  const uint32_t high = (uint32_t{now.seconds} << 8) | now.hundredths;
  const uint32_t low = (uint32_t{now.hours} << 8) | now.minutes;
  RandomState = (high << 16) | low;
}

// A draw from 0 to 199: the integer part of state × 200 / 2^32 after one linear congruential step.
static int16_t DrawCoordinate() {
  RandomState = RandomState * 134775813u + 1u;
  return static_cast<int16_t>((uint64_t{RandomState} * 200u) >> 32);
}

void MakeDots(int16_t last) {
  SeedRandom();
  for (int16_t i = 0; i <= last; ++i) {
    Dots[i].x = static_cast<int16_t>(DrawCoordinate() - 100);
    Dots[i].y = static_cast<int16_t>(DrawCoordinate() - 100);
    Dots[i].z = static_cast<int16_t>(DrawCoordinate() - 100);
  }
}
