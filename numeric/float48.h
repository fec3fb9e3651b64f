// A 48-bit software floating-point number and its arithmetic (the layout: float48_internals.h).
//
// Every operation that yields a Float48 delivers the Float48 nearest the exact result, an exact
// half rounding the magnitude up (away from zero). There are no infinities and no denormals:
// a result too large for the format becomes the largest magnitude of its sign, and a result
// smaller than the least normal magnitude 2^-128 becomes zero or 2^-128, whichever is nearer.
// Zero results are always all six bytes 0.
#pragma once

#include <stdint.h>

#include "numeric/float48_internals.h"
#include "numeric/integer_width.h"

Float48 Float48FromInt(int16_t value);
Float48 Float48Add(Float48 a, Float48 b);
Float48 Float48Multiply(Float48 a, Float48 b);
// Division by zero gives the largest magnitude with the sign of the quotient; 0 / 0 gives 0.
Float48 Float48Divide(Float48 a, Float48 b);
Float48 Float48Sin(Float48 x);
Float48 Float48Cos(Float48 x);
// To the nearest integer, an exact half away from zero; the result is the low 32 bits of it.
int32_t Float48Round(Float48 x);

// Exact values the demo uses.
inline constexpr Float48 Float48Of1024 = float48_internal::IntegerConstant(1024);
// 2 pi rounded to the format: 6.28318530718.
inline constexpr Float48 Float48TwoPi =
    float48_internal::PackConstant(false, float48_internal::Bias + 2, 0x490FDAA221);

// Addition, multiplication, division and the conversions are defined here so that the compiler
// can keep operands in registers across a chain of them; sine and cosine live in float48.cpp.
// Everything stays within what a 386 in 16-bit mode can run without a runtime library: 64-bit
// adds, shifts and multiplies are open-coded by GCC there, 64-bit division is not, so there is
// none.

namespace float48_internal {

// Reciprocals 2^16 / y at the middle of each 1/1024 step of y in [1, 2), to seed Newton's method.
struct ReciprocalTable {
  uint16_t entry[1024];
};

constexpr ReciprocalTable MakeReciprocalTable() {
  ReciprocalTable table{};
  for (uint32_t i = 0; i < 1024; ++i) {
    table.entry[i] = static_cast<uint16_t>(((uint32_t{1} << 28) / (2049 + 2 * i) + 1) / 2);
  }
  return table;
}

inline constexpr ReciprocalTable Reciprocals = MakeReciprocalTable();

// floor(n * 2^40 / d) for d in [2^39, 2^40) and n in [d, 2d), without dividing: a reciprocal of
// d good to 2^-21.9 (a table entry good to 2^-10.9 and one Newton step), a quotient from it, a
// correction from its remainder, and a last adjustment by one. Every estimate is rounded down, so
// the remainders are never negative; the corrected quotient is short of the exact one by less
// than 1.2 (1 from rounding down, 2^19.2 * 2^-21.9 from the reciprocal), so it is floor or one
// below.
FLOAT48_HOT uint64_t QuotientBits(uint64_t n, uint64_t d) {
  const uint64_t x0 = Reciprocals.entry[(d >> 29) & 0x3FF];
  // x1 ~ 2^32 / y for y = d / 2^39, from x1 = x0 (2 - y x0) with the error y x0 - 1 in 2^-55.
  const int64_t error = (int64_t{1} << 55) - static_cast<int64_t>(d * x0);
  const uint64_t x1 = (x0 << 16) + static_cast<uint64_t>((static_cast<int64_t>(x0) * error) >> 39);
  const uint64_t q0 = ((n >> 9) * x1) >> 22;  // low by less than 2^19.2
  const uint64_t r0 = (n << 40) - q0 * d;     // exact: the true remainder is below 2^60
  const uint64_t q1 = q0 + (((r0 >> 28) * x1) >> 43);
  const uint64_t r1 = (n << 40) - q1 * d;  // in [0, 2d)
  return q1 + (r1 >= d ? 1 : 0);
}

}  // namespace float48_internal

FLOAT48_HOT Float48 Float48FromInt(int16_t value) {
  using namespace float48_internal;
  if (value == 0) {
    return FromBits(0);
  }
  const uint64_t sign = value < 0 ? SignBit : 0;
  const uint32_t magnitude = Magnitude16(value);
  const int top = 31 - LeadingZeros32(magnitude);
  const uint64_t fraction = (uint64_t{magnitude} << (FractionBits - top)) & FractionMask;
  return FromBits(sign | (fraction << FractionShift) | static_cast<uint64_t>(Bias + top));
}

FLOAT48_HOT Float48 Float48Add(Float48 a, Float48 b) {
  using namespace float48_internal;
  const uint64_t wa = Bits(a);
  const uint64_t wb = Bits(b);
  const bool swap = MagnitudeKey(wa) < MagnitudeKey(wb);
  const uint64_t larger = swap ? wb : wa;
  const uint64_t smaller = swap ? wa : wb;
  const int el = static_cast<int>(larger & ExponentMask);
  const int es = static_cast<int>(smaller & ExponentMask);
  if (es == 0) {
    return FromBits(el == 0 ? 0 : larger);
  }
  // Significands 23 places up, the smaller one negated for a difference, then shifted right
  // arithmetically: that gives floor(smaller) for a sum and -ceil(smaller) for a difference, so
  // the total is the exact total rounded down, which is all rounding to nearest needs.
  const bool subtract = ((wa ^ wb) & SignBit) != 0;
  const uint64_t sa = Significand(wa) << 23;
  const uint64_t sb = Significand(wb) << 23;
  const int64_t ta = static_cast<int64_t>(subtract ? 0 - sa : sa);
  const int64_t tb = static_cast<int64_t>(subtract ? 0 - sb : sb);
  const int gap = el - es < 63 ? el - es : 63;
  const uint64_t sum = (Significand(larger) << 23) + static_cast<uint64_t>((swap ? ta : tb) >> gap);
  // The sum has its leading one at bit 63 or 62 unless a difference cancelled its top bits; a
  // bit scan is slow next to a shift, so it is kept for that case.
  const bool carried = (sum >> 63) != 0;
  uint64_t n = carried ? sum : sum << 1;
  int exponent = carried ? el + 1 : el;
  if ((n >> 63) == 0) {
    if (n == 0) {
      return FromBits(0);
    }
    const int lz = __builtin_clzll(n);
    n <<= lz;
    exponent -= lz;
  }
  return FromBits(RoundPackNormalized(larger & SignBit, exponent, n));
}

FLOAT48_HOT Float48 Float48Multiply(Float48 a, Float48 b) {
  using namespace float48_internal;
  const uint64_t wa = Bits(a);
  const uint64_t wb = Bits(b);
  const int ea = static_cast<int>(wa & ExponentMask);
  const int eb = static_cast<int>(wb & ExponentMask);
  if (ea == 0 || eb == 0) {
    return FromBits(0);
  }
  const uint64_t ma = Significand(wa);
  const uint64_t mb = Significand(wb);
  // floor(ma * mb / 2^20) exactly, in [2^58, 2^60), from two products that fit 64 bits.
  const uint64_t p = ma * (mb >> 20) + ((ma * (mb & 0xFFFFF)) >> 20);
  // Shifted up to bit 63 the low bits are zeros rather than the product's, but they lie far
  // below the half-ulp place and cannot change the rounding.
  const bool top = (p >> 59) != 0;
  return FromBits(RoundPackNormalized((wa ^ wb) & SignBit, ea + eb - Bias + (top ? 1 : 0),
                                      top ? p << 4 : p << 5));
}

FLOAT48_HOT Float48 Float48Divide(Float48 a, Float48 b) {
  using namespace float48_internal;
  const uint64_t wa = Bits(a);
  const uint64_t wb = Bits(b);
  const int ea = static_cast<int>(wa & ExponentMask);
  const int eb = static_cast<int>(wb & ExponentMask);
  if (eb == 0) {
    // A zero divisor has no sign whatever its sign bit holds: the dividend's sign decides.
    return FromBits(ea == 0 ? 0 : (wa & SignBit) | LargestBits);
  }
  const uint64_t sign = (wa ^ wb) & SignBit;
  if (ea == 0) {
    return FromBits(0);
  }
  const uint64_t ma = Significand(wa);
  const uint64_t mb = Significand(wb);
  const int below = ma < mb ? 1 : 0;  // quotient of significands under 1: double the dividend
  return FromBits(RoundPack(sign, ea - eb + Bias - below, QuotientBits(ma << below, mb)));
}

FLOAT48_HOT int32_t Float48Round(Float48 x) {
  using namespace float48_internal;
  const uint64_t w = Bits(x);
  const int e = static_cast<int>(w & ExponentMask);
  const uint64_t m = Significand(w);
  uint32_t magnitude;
  if (e == 0) {
    magnitude = 0;
  } else if (e >= UnitExponent) {
    magnitude = e - UnitExponent >= 32 ? 0 : static_cast<uint32_t>(m << (e - UnitExponent));
  } else {
    const int shift = UnitExponent - e;
    magnitude = shift > 40 ? 0 : static_cast<uint32_t>((m + (uint64_t{1} << (shift - 1))) >> shift);
  }
  return static_cast<int32_t>((w & SignBit) != 0 ? 0u - magnitude : magnitude);
}
