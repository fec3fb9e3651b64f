// The x87's 80-bit extended format as the coprocessor build uses it: its layout, the
// coprocessor's own rounding to an integer, and sine and cosine in extended precision.
#pragma once

#include <stdint.h>

// The layout in memory: a 64-bit significand with an explicit integer bit, in two words, then the
// sign and a 15-bit exponent biased by 16383.
struct ExtendedBits {
  uint32_t low;
  uint32_t high;
  uint16_t signAndExponent;
};

inline constexpr int ExtendedBias = 16383;
inline constexpr uint16_t ExtendedSign = 0x8000;
inline constexpr uint16_t ExtendedExponentMask = 0x7FFF;

// Rounds in the coprocessor's current rounding mode (nearest, ties to even, as the program sets
// it) to a 32-bit integer.
inline int32_t RoundExtended(long double value) {
  int32_t result;
  __asm__("fistpl %0" : "=m"(result) : "t"(value) : "st");
  return result;
}

long double ExtendedSine(long double x);
long double ExtendedCosine(long double x);
