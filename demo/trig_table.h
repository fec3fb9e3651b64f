// Sines and cosines of every half degree, scaled by 1024.
#pragma once

#include <stdint.h>

// The fields are named for the table's columns, as the angles' Sin and Cos values are.
struct TrigEntry {
  int16_t Sin;  // NOLINT(readability-identifier-naming)
  int16_t Cos;  // NOLINT(readability-identifier-naming)
};

// One entry per half degree, 0 to 720 inclusive; entry 720 is computed like the others.
const int16_t TrigTableSize = 721;
const int16_t FullTurn = 720;

extern TrigEntry TrigTable[TrigTableSize];

void BuildTrigTable();
