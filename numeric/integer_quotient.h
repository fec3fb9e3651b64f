// The quotient of two 16-bit integers as both builds' steps divide them without floating point:
// the magnitudes shifted to the top of 16 bits, so that the quotient of the shifted values lies
// in [1, 2) and its binary exponent is known before dividing.
#pragma once

#include <stdint.h>

#include "numeric/integer_width.h"

namespace integer_quotient {

inline int BitLength(uint32_t value) {
  return 32 - LeadingZeros32(value);
}

// |scale| / |depth| = dividend / divisor * 2^exponent, dividend / divisor in [1, 2), both
// below 2^17; neither magnitude may be 0.
struct Operands {
  uint32_t dividend;
  uint32_t divisor;
  int exponent;
};

inline Operands NormaliseOperands(uint16_t a, uint16_t b) {
  const int shiftA = 16 - BitLength(a);
  const int shiftB = 16 - BitLength(b);
  const uint32_t na = uint32_t{a} << shiftA;
  const uint32_t nb = uint32_t{b} << shiftB;
  const int below = na < nb ? 1 : 0;
  return Operands{na << below, nb, shiftB - shiftA - below};
}

}  // namespace integer_quotient
