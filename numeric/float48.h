// A 48-bit software floating-point number and its arithmetic.
//
// Six bytes in memory order: byte 0 the exponent, biased by 129 (0 means the value zero whatever
// the other bytes hold); bytes 1-4 fraction bits, least significant first; byte 5 the top seven
// fraction bits in bits 0-6 and the sign in bit 7. The value is
// (-1)^sign * (1 + fraction / 2^39) * 2^(exponent - 129).
//
// Every operation that yields a Float48 delivers the Float48 nearest the exact result, an exact
// half rounding the magnitude up (away from zero). There are no infinities and no denormals:
// a result too large for the format becomes the largest magnitude of its sign, and a result
// smaller than the least normal magnitude 2^-128 becomes zero or 2^-128, whichever is nearer.
// Zero results are always all six bytes 0.
#pragma once

#include <stdint.h>

struct Float48 {
  uint8_t bytes[6];
};

Float48 Float48FromInt(int16_t value);
Float48 Float48Add(Float48 a, Float48 b);
Float48 Float48Multiply(Float48 a, Float48 b);
// Division by zero gives the largest magnitude with the sign of the quotient; 0 / 0 gives 0.
Float48 Float48Divide(Float48 a, Float48 b);
Float48 Float48Sin(Float48 x);
Float48 Float48Cos(Float48 x);
// To the nearest integer, an exact half away from zero; the result is the low 32 bits of it.
int32_t Float48Round(Float48 x);

// Exact values the demo uses, as the format holds them.
inline constexpr Float48 Float48Of100 = {{0x87, 0x00, 0x00, 0x00, 0x00, 0x48}};
inline constexpr Float48 Float48Of160 = {{0x88, 0x00, 0x00, 0x00, 0x00, 0x20}};
inline constexpr Float48 Float48Of720 = {{0x8A, 0x00, 0x00, 0x00, 0x00, 0x34}};
inline constexpr Float48 Float48Of1024 = {{0x8B, 0x00, 0x00, 0x00, 0x00, 0x00}};
// 2 pi rounded to the format: 6.28318530718.
inline constexpr Float48 Float48TwoPi = {{0x83, 0x21, 0xA2, 0xDA, 0x0F, 0x49}};

// Addition, multiplication, division and the conversions are defined here so that the compiler
// can keep operands in registers across a chain of them; sine and cosine live in float48.cpp.
// Everything stays within what a 386 in 16-bit mode can run without a runtime library: 64-bit
// adds, shifts and multiplies are open-coded by GCC there, 64-bit division is not, so there is
// none.
//
// Hosted builds inline the hot operations wherever they are used, so a chain of them never
// round-trips through the six-byte struct in memory; builds for size leave it to the compiler.
#if defined(__OPTIMIZE_SIZE__)
#define FLOAT48_HOT inline
#else
#define FLOAT48_HOT inline __attribute__((always_inline))
#endif

namespace float48_internal {

inline constexpr uint64_t kFractionMask = (uint64_t{1} << 39) - 1;
inline constexpr uint64_t kHidden = uint64_t{1} << 39;
inline constexpr uint64_t kSignBit = uint64_t{1} << 47;
inline constexpr uint64_t kLargest = (kFractionMask << 8) | 0xFF;

// The six bytes as one integer: exponent in bits 0-7, fraction in 8-46, sign 47. Every target is
// little-endian x86. The struct is only ever touched as a 32-bit piece at offset 0 and a 16-bit
// piece at offset 4, which lets the compiler keep a Float48 in registers between operations;
// byte-wise access, or one six-byte copy, sends it through memory on every operation.
FLOAT48_HOT uint64_t Bits(Float48 x) {
  uint32_t low;
  uint16_t high;
  __builtin_memcpy(&low, x.bytes, 4);
  __builtin_memcpy(&high, x.bytes + 4, 2);
  return low | (uint64_t{high} << 32);
}

FLOAT48_HOT Float48 FromBits(uint64_t w) {
  const uint32_t low = static_cast<uint32_t>(w);
  const uint16_t high = static_cast<uint16_t>(w >> 32);
  Float48 x;
  __builtin_memcpy(x.bytes, &low, 4);
  __builtin_memcpy(x.bytes + 4, &high, 2);
  return x;
}

// The significand with its leading one, [2^39, 2^40): the leading one lands on the sign bit.
FLOAT48_HOT uint64_t Significand(uint64_t w) {
  return (w >> 8) | kHidden;
}

// Exponent, then fraction: ordered as the magnitudes are.
FLOAT48_HOT uint64_t MagnitudeKey(uint64_t w) {
  const uint64_t magnitude = w & ~kSignBit;
  return (magnitude >> 8) | (magnitude << 56);
}

inline uint64_t PackOutOfRange(uint64_t sign, int exponent) {
  if (exponent > 0) {
    return sign | kLargest;
  }
  // Below 2^-128 the nearer of 0 and 2^-128, so 2^-128 from 2^-129 on.
  return exponent == 0 ? sign | 1 : 0;
}

// The bits of the Float48 nearest to a positive value v whose binary exponent, biased by 129,
// is `exponent` (so 2^(exponent-129) <= v < 2^(exponent-128)), given t = floor(v / half an
// ulp) in [2^40, 2^41). Ties go away from zero because (t + 1) / 2 rounds them up.
FLOAT48_HOT uint64_t Pack(uint64_t sign, int exponent, uint64_t t) {
  const uint64_t significand = (t + 1) >> 1;  // may carry to 2^40
  const int biased = exponent + static_cast<int>(significand >> 40);
  if (static_cast<unsigned>(biased - 1) >= 255u) {
    return PackOutOfRange(sign, exponent);
  }
  return sign | ((significand << 8) & (kFractionMask << 8)) | static_cast<uint64_t>(biased);
}

// The same for v given as n = floor(v / 2^k) with n in [2^63, 2^64), for any k: adding half an
// ulp (2^23) wraps past 2^64 exactly when the significand rounds up to 2^40.
FLOAT48_HOT uint64_t PackNormalized(uint64_t sign, int exponent, uint64_t n) {
  const uint64_t rounded = n + (uint64_t{1} << 23);
  const int biased = exponent + (rounded < n ? 1 : 0);
  if (static_cast<unsigned>(biased - 1) >= 255u) {
    return PackOutOfRange(sign, exponent);
  }
  return sign | ((rounded >> 16) & (kFractionMask << 8)) | static_cast<uint64_t>(biased);
}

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

inline constexpr ReciprocalTable kReciprocals = MakeReciprocalTable();

// floor(n * 2^40 / d) for d in [2^39, 2^40) and n in [d, 2d), without dividing: a reciprocal of
// d good to 2^-21.9 (a table entry good to 2^-10.9 and one Newton step), a quotient from it, a
// correction from its remainder, and a last adjustment by one. Every estimate is rounded down, so
// the remainders are never negative; the corrected quotient is short of the exact one by less
// than 1.2 (1 from rounding down, 2^19.2 * 2^-21.9 from the reciprocal), so it is floor or one
// below.
FLOAT48_HOT uint64_t QuotientBits(uint64_t n, uint64_t d) {
  const uint64_t x0 = kReciprocals.entry[(d >> 29) & 0x3FF];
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
  const uint64_t sign = value < 0 ? kSignBit : 0;
  const uint32_t magnitude = static_cast<uint32_t>(value < 0 ? -value : value);
  const int top = 31 - __builtin_clz(magnitude);
  const uint64_t fraction = (uint64_t{magnitude} << (39 - top)) & kFractionMask;
  return FromBits(sign | (fraction << 8) | static_cast<uint64_t>(129 + top));
}

FLOAT48_HOT Float48 Float48Add(Float48 a, Float48 b) {
  using namespace float48_internal;
  const uint64_t wa = Bits(a);
  const uint64_t wb = Bits(b);
  const bool swap = MagnitudeKey(wa) < MagnitudeKey(wb);
  const uint64_t larger = swap ? wb : wa;
  const uint64_t smaller = swap ? wa : wb;
  const int el = static_cast<int>(larger & 0xFF);
  const int es = static_cast<int>(smaller & 0xFF);
  if (es == 0) {
    return FromBits(el == 0 ? 0 : larger);
  }
  // Significands 23 places up, the smaller one negated for a difference, then shifted right
  // arithmetically: that gives floor(smaller) for a sum and -ceil(smaller) for a difference, so
  // the total is the exact total rounded down, which is all rounding to nearest needs.
  const bool subtract = ((wa ^ wb) & kSignBit) != 0;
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
  return FromBits(PackNormalized(larger & kSignBit, exponent, n));
}

FLOAT48_HOT Float48 Float48Multiply(Float48 a, Float48 b) {
  using namespace float48_internal;
  const uint64_t wa = Bits(a);
  const uint64_t wb = Bits(b);
  const int ea = static_cast<int>(wa & 0xFF);
  const int eb = static_cast<int>(wb & 0xFF);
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
  return FromBits(
      PackNormalized((wa ^ wb) & kSignBit, ea + eb - 129 + (top ? 1 : 0), top ? p << 4 : p << 5));
}

FLOAT48_HOT Float48 Float48Divide(Float48 a, Float48 b) {
  using namespace float48_internal;
  const uint64_t wa = Bits(a);
  const uint64_t wb = Bits(b);
  const int ea = static_cast<int>(wa & 0xFF);
  const int eb = static_cast<int>(wb & 0xFF);
  if (eb == 0) {
    // A zero divisor has no sign whatever its sign bit holds: the dividend's sign decides.
    return FromBits(ea == 0 ? 0 : (wa & kSignBit) | kLargest);
  }
  const uint64_t sign = (wa ^ wb) & kSignBit;
  if (ea == 0) {
    return FromBits(0);
  }
  const uint64_t ma = Significand(wa);
  const uint64_t mb = Significand(wb);
  const int below = ma < mb ? 1 : 0;  // quotient of significands under 1: double the dividend
  return FromBits(Pack(sign, ea - eb + 129 - below, QuotientBits(ma << below, mb)));
}

FLOAT48_HOT int32_t Float48Round(Float48 x) {
  using namespace float48_internal;
  const uint64_t w = Bits(x);
  const int e = static_cast<int>(w & 0xFF);
  const uint64_t m = Significand(w);
  // |x| = m * 2^(e - 168).
  uint32_t magnitude;
  if (e == 0) {
    magnitude = 0;
  } else if (e >= 168) {
    magnitude = e - 168 >= 32 ? 0 : static_cast<uint32_t>(m << (e - 168));
  } else {
    const int shift = 168 - e;
    magnitude = shift > 40 ? 0 : static_cast<uint32_t>((m + (uint64_t{1} << (shift - 1))) >> shift);
  }
  return static_cast<int32_t>((w & kSignBit) != 0 ? 0u - magnitude : magnitude);
}
