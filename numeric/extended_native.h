// Extended as long double, in the compiler's own x87 code (see numeric/extended.h).
#pragma once

#include <stdint.h>

#include "numeric/extended_bits.h"

using Extended = long double;

// Halving and doubling are exact, so the constant is exactly the value named.
constexpr long double ExtendedConstant(uint64_t significand, int exponent) {
  auto value = static_cast<long double>(significand);
  for (int e = 63; e > exponent; --e) {
    value /= 2;
  }
  for (int e = 63; e < exponent; ++e) {
    value *= 2;
  }
  return value;
}

inline long double ExtendedFromInt(int32_t value) {
  return static_cast<long double>(value);
}

// Rounds in the coprocessor's current rounding mode (nearest, ties to even, as the program sets
// it) to a 32-bit integer.
inline int32_t RoundExtended(long double value) {
  int32_t result;
  __asm__("fistpl %0" : "=m"(result) : "t"(value) : "st");
  return result;
}

inline int32_t TruncateExtended(long double value) {
  return static_cast<int32_t>(value);
}

inline ExtendedBits BitsOfExtended(long double value) {
  ExtendedBits bits;
  __asm__("fstpt %0" : "=m"(bits) : "t"(value) : "st");
  return bits;
}

inline long double ExtendedFromBits(const ExtendedBits& bits) {
  long double value;
  __asm__("fldt %1" : "=t"(value) : "m"(bits));
  return value;
}
