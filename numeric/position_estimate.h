// A screen position estimated in 32-bit fixed point, from a multiplier made once per perspective
// factor, for both builds alike.
//
// The multiplier is floor(|f| * 2^28) with the sign of f, for |f| < 8, so that the multiplier
// times coordinate * 16 is (f * coordinate) * 2^32, short by under 16 * |coordinate| <= 2^19
// units of 2^-32. The exact steps of either build lie within 2^-20 (2^12 units) of the exact
// value f * coordinate + centre: the x87's extended product and sum are exact, and Float48 rounds
// the product and then the sum to 40 significant bits, each below 2^19 in magnitude. An estimate
// of the value plus a half whose fraction lies 2^19 + 2^12 units or more from the integers
// therefore rounds as both builds round, whatever their rule for an exact half; nearer than
// that, the build's own exact step decides.
#pragma once

#include <stdint.h>

#include "numeric/float48_internals.h"

#if defined(__MSP430__)
// The 80186 build's full signed product (numeric/i186/wide_arithmetic.asm).
extern "C" int64_t MultiplySigned32(int32_t a, int32_t b);
#endif

namespace position_estimate {

const int MultiplierFractionBits = 28;
const int CoordinateShift = 32 - MultiplierFractionBits;
// Factors below 2^(LargestExponent - Bias + 1) = 8 keep the multiplier below 2^31.
const int LargestExponent = float48_internal::Bias + 2;
const uint32_t Margin = (uint32_t{1} << 19) + (uint32_t{1} << 12);
const uint32_t Half = uint32_t{1} << 31;

// The 64-bit product of two signed 32-bit integers, in halves: one instruction on x86, where
// GCC's 16-bit code would work out the full 64 by 64-bit product.
inline void MultiplyWide(int32_t a, int32_t b, int32_t& high, uint32_t& low) {
#if defined(__i386__) || defined(__x86_64__)
  __asm__("imull %3" : "=a"(low), "=d"(high) : "a"(a), "rm"(b) : "cc");
#elif defined(__MSP430__)
  const int64_t product = MultiplySigned32(a, b);
  low = static_cast<uint32_t>(product);
  high = static_cast<int32_t>(product >> 32);
#else
  const int64_t product = int64_t{a} * b;
  low = static_cast<uint32_t>(product);
  high = static_cast<int32_t>(product >> 32);
#endif
}

}  // namespace position_estimate

// The multiplier of a factor, or false for a factor of 8 or more in magnitude.
inline bool MakePositionMultiplier(Float48 factor, int32_t& multiplier) {
  using namespace position_estimate;
  const int exponent = float48_internal::ExponentOf(factor);
  if (exponent > LargestExponent) {
    return false;
  }
  // The top 32 significand bits are |f| * 2^(160 - exponent); 2^28 wants 132 - exponent fewer.
  const int shift = LargestExponent + 1 - exponent;
  const uint32_t top = float48_internal::SignificandTop32(factor);
  const uint32_t magnitude = exponent == 0 || shift >= 32 ? 0 : top >> shift;
  multiplier = float48_internal::IsNegative(factor) ? -static_cast<int32_t>(magnitude)
                                                    : static_cast<int32_t>(magnitude);
  return true;
}

namespace position_estimate {

// factor * coordinate + centre rounded to an integer (its low 16 bits), where the estimate
// decides it; false where the build's exact step must. The portable form, which the 80186
// routine is checked against.
inline bool EstimatePortably(int32_t multiplier, int16_t coordinate, int16_t centre,
                             int16_t& position) {
  int32_t high;
  uint32_t low;
  MultiplyWide(multiplier, int32_t{coordinate} * (int32_t{1} << CoordinateShift), high, low);
  // Plus a half, so that the integer part is the rounded value.
  const uint32_t fraction = low + Half;
  if (fraction - Margin > 0u - 2 * Margin) {
    return false;
  }
  position = static_cast<int16_t>(high + centre + (fraction < low ? 1 : 0));
  return true;
}

// An estimate as one 32-bit value, the position in its low half and 1 in its high half where it
// decides the position, 0 where the exact step must: a 16-bit build returns it in two registers,
// where a flag and a position stored through a pointer would cost a store and a load.
using Estimate = uint32_t;

inline bool Decides(Estimate estimate) {
  return (estimate >> 16) != 0;
}

inline int16_t PositionIn(Estimate estimate) {
  return static_cast<int16_t>(static_cast<uint16_t>(estimate));
}

inline Estimate EstimatePortablyAsOne(int32_t multiplier, int16_t coordinate, int16_t centre) {
  int16_t position;
  return EstimatePortably(multiplier, coordinate, centre, position)
             ? (uint32_t{1} << 16) | static_cast<uint16_t>(position)
             : 0;
}

}  // namespace position_estimate

#if defined(__MSP430__)
// The 80186 build's, on 16-bit MUL and IMUL (numeric/i186/position_estimate.asm).
extern "C" position_estimate::Estimate EstimatePosition(int32_t multiplier, int16_t coordinate,
                                                        int16_t centre);
#else
inline position_estimate::Estimate EstimatePosition(int32_t multiplier, int16_t coordinate,
                                                    int16_t centre) {
  return position_estimate::EstimatePortablyAsOne(multiplier, coordinate, centre);
}
#endif
