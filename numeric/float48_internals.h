// The Float48 layout, defined here once for every piece of code that takes a Float48 apart or
// puts one together: the arithmetic, the per-dot steps of both builds and their tests.
//
// Six bytes in memory order: byte 0 the exponent, biased by 129 (0 means the value zero whatever
// the other bytes hold); bytes 1-4 fraction bits, least significant first; byte 5 the top seven
// fraction bits in bits 0-6 and the sign in bit 7. The value is
// (-1)^sign * (1 + fraction / 2^39) * 2^(exponent - 129).
//
// Two views of it: the six bytes as one 48-bit integer, for the general operations, and the
// significand in a 32-bit and an 8-bit piece, for code that a 386 in 16-bit mode runs with
// 32-bit registers and no 64-bit ones.
#pragma once

#include <stdint.h>

struct Float48 {
  uint8_t bytes[6];
};

// The hot operations are inlined wherever they are used, in every build, so that a chain of them
// never round-trips through the six-byte struct in memory.
#define FLOAT48_HOT inline __attribute__((always_inline))

namespace float48_internal {

inline constexpr int Bias = 129;
inline constexpr int FractionBits = 39;
inline constexpr int SignificandBits = FractionBits + 1;
// The biased exponent at which the significand's last bit is worth one:
// |x| = significand * 2^(exponent - UnitExponent).
inline constexpr int UnitExponent = Bias + FractionBits;

inline constexpr int ExponentByte = 0;
inline constexpr int TopByte = 5;  // the top fraction bits and the sign
inline constexpr uint8_t SignInTopByte = 0x80;

// The 48-bit integer view: exponent in bits 0-7, fraction in 8-46, sign 47.
inline constexpr uint64_t ExponentMask = 0xFF;
inline constexpr int FractionShift = 8;
inline constexpr uint64_t FractionMask = (uint64_t{1} << FractionBits) - 1;
inline constexpr uint64_t Hidden = uint64_t{1} << FractionBits;
inline constexpr uint64_t SignBit = uint64_t{1} << 47;
inline constexpr uint64_t LargestBits = (FractionMask << FractionShift) | ExponentMask;

// Every target is little-endian x86. The struct is only ever touched as a 32-bit piece at
// offset 0 and a 16-bit piece at offset 4, which lets the compiler keep a Float48 in registers
// between operations; byte-wise access, or one six-byte copy, sends it through memory on every
// operation.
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

// The bits of a Float48 from its fields, for constants.
constexpr Float48 PackConstant(bool negative, int exponent, uint64_t fraction) {
  const uint64_t w = (negative ? SignBit : 0) | ((fraction & FractionMask) << FractionShift) |
                     static_cast<uint64_t>(exponent);
  Float48 x{};
  for (int b = 0; b < 6; ++b) {
    x.bytes[b] = static_cast<uint8_t>(w >> (8 * b));
  }
  return x;
}

// A positive integer below 2^16, exactly.
constexpr Float48 IntegerConstant(uint16_t value) {
  int top = 15;
  while ((value >> top) == 0) {
    --top;
  }
  return PackConstant(false, Bias + top, (uint64_t{value} << (FractionBits - top)));
}

// The significand with its leading one, [2^39, 2^40), from the integer view.
FLOAT48_HOT uint64_t Significand(uint64_t w) {
  return (w >> FractionShift) | Hidden;
}

// Exponent, then fraction: ordered as the magnitudes are.
FLOAT48_HOT uint64_t MagnitudeKey(uint64_t w) {
  const uint64_t magnitude = w & ~SignBit;
  return (magnitude >> FractionShift) | (magnitude << 56);
}

// The same fields from the bytes, in pieces of at most 32 bits.
FLOAT48_HOT int ExponentOf(const Float48& x) {
  return x.bytes[ExponentByte];
}

FLOAT48_HOT bool IsNegative(const Float48& x) {
  return (x.bytes[TopByte] & SignInTopByte) != 0;
}

// The significand's low 32 bits, and its top 8 with the leading one in bit 7.
FLOAT48_HOT uint32_t SignificandLow(const Float48& x) {
  uint32_t low;
  __builtin_memcpy(&low, &x.bytes[ExponentByte + 1], 4);
  return low;
}

FLOAT48_HOT uint32_t SignificandTop(const Float48& x) {
  return (x.bytes[TopByte] & 0x7Fu) | 0x80u;
}

// The significand's top 32 bits, the leading one in bit 31 in place of the sign, from the same
// two pieces as Bits: a load that straddled them would send the Float48 through memory.
FLOAT48_HOT uint32_t SignificandTop32(const Float48& x) {
  uint32_t low;
  uint16_t high;
  __builtin_memcpy(&low, x.bytes, 4);
  __builtin_memcpy(&high, x.bytes + 4, 2);
  return (uint32_t{high} << 16) | (low >> 16) | 0x80000000u;
}

// A Float48 from an exponent already in range and a significand in pieces as above (the leading
// one in bit 7 of top may be there or not).
FLOAT48_HOT Float48 PackPieces(bool negative, int exponent, uint32_t low, uint32_t top) {
  Float48 x;
  x.bytes[ExponentByte] = static_cast<uint8_t>(exponent);
  __builtin_memcpy(&x.bytes[ExponentByte + 1], &low, 4);
  x.bytes[TopByte] = static_cast<uint8_t>((top & 0x7Fu) | (negative ? SignInTopByte : 0));
  return x;
}

inline uint64_t PackOutOfRange(uint64_t sign, int exponent) {
  if (exponent > 0) {
    return sign | LargestBits;
  }
  // Below 2^-128 the nearer of 0 and 2^-128, so 2^-128 from 2^-129 on.
  return exponent == 0 ? sign | 1 : 0;
}

// The bits of the Float48 nearest to a positive value v whose binary exponent, biased, is
// `exponent` (so 2^(exponent-129) <= v < 2^(exponent-128)), given t = floor(v / half an ulp) in
// [2^40, 2^41). Ties go away from zero because (t + 1) / 2 rounds them up.
FLOAT48_HOT uint64_t RoundPack(uint64_t sign, int exponent, uint64_t t) {
  const uint64_t significand = (t + 1) >> 1;  // may carry to 2^40
  const int biased = exponent + static_cast<int>(significand >> SignificandBits);
  if (static_cast<unsigned>(biased - 1) >= 255u) {
    return PackOutOfRange(sign, exponent);
  }
  return sign | ((significand << FractionShift) & (FractionMask << FractionShift)) |
         static_cast<uint64_t>(biased);
}

// The same for v given as n = floor(v / 2^k) with n in [2^63, 2^64), for any k: adding half an
// ulp (2^23) wraps past 2^64 exactly when the significand rounds up to 2^40.
FLOAT48_HOT uint64_t RoundPackNormalized(uint64_t sign, int exponent, uint64_t n) {
  constexpr int DroppedBits = 64 - SignificandBits;
  const uint64_t rounded = n + (uint64_t{1} << (DroppedBits - 1));
  const int biased = exponent + (rounded < n ? 1 : 0);
  if (static_cast<unsigned>(biased - 1) >= 255u) {
    return PackOutOfRange(sign, exponent);
  }
  return sign | ((rounded >> (DroppedBits - FractionShift)) & (FractionMask << FractionShift)) |
         static_cast<uint64_t>(biased);
}

}  // namespace float48_internal
