// The x87's 80-bit extended format as it lies in memory.
#pragma once

#include <stdint.h>

// A 64-bit significand with an explicit integer bit, in two words, then the sign and a 15-bit
// exponent biased by 16383.
struct ExtendedBits {
  uint32_t low;
  uint32_t high;
  uint16_t signAndExponent;
};

inline constexpr int ExtendedBias = 16383;
inline constexpr uint16_t ExtendedSign = 0x8000;
inline constexpr uint16_t ExtendedExponentMask = 0x7FFF;
