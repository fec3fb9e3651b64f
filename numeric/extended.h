// The x87's 80-bit extended format as the coprocessor build uses it: exact passage between
// Float48 and extended, and the coprocessor's own rounding to an integer.
#pragma once

#include <stdint.h>

#include "numeric/float48.h"

// The Float48 nearest to value, an exact half rounding the magnitude up.
Float48 Float48FromExtended(long double value);

// Every Float48 is exactly representable in extended precision.
long double ExtendedFromFloat48(Float48 value);

// Rounds in the coprocessor's current rounding mode (nearest, ties to even, as the program sets
// it) to a 32-bit integer.
inline int32_t RoundExtended(long double value) {
  int32_t result;
  __asm__("fistpl %0" : "=m"(result) : "t"(value) : "st");
  return result;
}

long double ExtendedSine(long double x);
long double ExtendedCosine(long double x);
