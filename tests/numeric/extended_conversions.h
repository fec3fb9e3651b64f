// The general passage between extended precision and Float48, which the coprocessor build's
// per-dot steps stand for: the tests check those steps against it.
#pragma once

#include <stdint.h>

#include "numeric/extended.h"
#include "numeric/float48.h"

namespace extended_conversions {

// The Float48 nearest to value, an exact half rounding the magnitude up.
inline Float48 Float48FromExtended(long double value) {
  using namespace float48_internal;
  ExtendedBits bits{};
  __builtin_memcpy(&bits, &value, 10);
  const uint64_t significand = (uint64_t{bits.high} << 32) | bits.low;
  const int biased = bits.signAndExponent & ExtendedExponentMask;
  if (biased == 0 || significand == 0) {
    return Float48{};  // zero; extended denormals lie far below the Float48 range anyway
  }
  const uint64_t sign = (bits.signAndExponent & ExtendedSign) != 0 ? SignBit : 0;
  return FromBits(RoundPackNormalized(sign, biased - ExtendedBias + Bias, significand));
}

// Every Float48 is exactly representable in extended precision.
inline long double ExtendedFromFloat48(Float48 value) {
  using namespace float48_internal;
  const uint64_t w = Bits(value);
  const int exponent = static_cast<int>(w & ExponentMask);
  if (exponent == 0) {
    return 0.0L;
  }
  const uint64_t significand = Significand(w) << (64 - SignificandBits);
  ExtendedBits bits{};
  bits.low = static_cast<uint32_t>(significand);
  bits.high = static_cast<uint32_t>(significand >> 32);
  bits.signAndExponent = static_cast<uint16_t>((exponent - Bias + ExtendedBias) |
                                               ((w & SignBit) != 0 ? ExtendedSign : 0));
  long double result = 0.0L;
  __builtin_memcpy(&result, &bits, 10);
  return result;
}

}  // namespace extended_conversions
