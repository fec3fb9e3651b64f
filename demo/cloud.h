// The cloud: random dots inside the cube -100..99, placed once and never moved.
#pragma once

#include <stdint.h>

#include "demo/tunables.h"

struct Dot {
  int16_t x;
  int16_t y;
  int16_t z;
};

extern Dot Dots[DotCapacity];

// Seeds the generator from the time of day, then fills Dots[0..last].
void MakeDots(int16_t last);
