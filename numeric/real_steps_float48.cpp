// The demo's real-valued steps in software Float48, each operation rounding its own result.
//
// The two steps of every dot take their int16_t operands for what they are and work in 32-bit
// pieces, with the same results, bit for bit, as the general operations they stand for
// (Float48Divide of the two integers; Float48Multiply, Float48Add and Float48Round): a 386 in
// 16-bit mode divides 64 by 32 bits and multiplies 32 by 32 bits in one instruction each, where
// the general division and multiplication need several 64-bit products.
#include "numeric/real_steps.h"

using float48_internal::ExponentOf;
using float48_internal::IsNegative;
using float48_internal::kBias;
using float48_internal::PackPieces;
using float48_internal::SignificandLow;
using float48_internal::SignificandTop;

namespace {

// The angle k / 720 of a full turn, in radians: k is divided by 720 before the turn is applied.
Float48 Angle(int16_t k) {
  return Float48Multiply(Float48Divide(Float48FromInt(k), Float48Of720), Float48TwoPi);
}

int16_t Scaled(Float48 value) {
  return static_cast<int16_t>(Float48Round(Float48Multiply(value, Float48Of1024)));
}

uint16_t Magnitude(int16_t value) {
  return static_cast<uint16_t>(value < 0 ? 0 - static_cast<uint16_t>(value) : value);
}

int BitLength(uint32_t value) {
  return 32 - __builtin_clz(value);
}

// floor((high * 2^32 + low) / divisor) and the remainder, for a quotient below 2^32: one
// instruction on x86, where 16-bit code could not call the runtime library's 64-bit division.
inline uint32_t Divide64By32(uint32_t high, uint32_t low, uint32_t divisor, uint32_t& remainder) {
#if defined(__i386__) || defined(__x86_64__)
  uint32_t quotient;
  __asm__("divl %4" : "=a"(quotient), "=d"(remainder) : "a"(low), "d"(high), "rm"(divisor));
  return quotient;
#else
  const uint64_t dividend = (uint64_t{high} << 32) | low;
  remainder = static_cast<uint32_t>(dividend % divisor);
  return static_cast<uint32_t>(dividend / divisor);
#endif
}

// |value| = m * 2^(biased exponent - kUnitExponent): the significand with its leading one.
uint64_t Significand(const Float48& x) {
  return (uint64_t{SignificandTop(x)} << 32) | SignificandLow(x);
}

// Rounds m, below 2^63, to 40 significant bits, an exact half away from zero, keeping its
// scale. At most 23 bits go, all from the low word, so half of the last kept bit is added and
// the bits below it cleared.
uint64_t RoundTo40Bits(uint64_t m) {
  const auto high = static_cast<uint32_t>(m >> 32);
  if ((high >> 8) == 0) {
    return m;
  }
  const int excess = BitLength(high) - 8;
  const uint32_t half = uint32_t{1} << (excess - 1);
  const uint64_t rounded = m + half;
  return rounded & ~uint64_t{2 * half - 1};
}

// The general composition, for operands outside the fixed-point window of ScreenPosition; kept
// out of line so that the common path stays small enough to inline.
[[gnu::noinline, gnu::cold]] int16_t ScreenPositionInGeneral(Float48 factor, int16_t coordinate,
                                                             int16_t centre) {
  const Float48 position =
      Float48Add(Float48Multiply(factor, Float48FromInt(coordinate)), Float48FromInt(centre));
  return static_cast<int16_t>(Float48Round(position));
}

}  // namespace

int16_t ScaledSine(int16_t k) {
  return Scaled(Float48Sin(Angle(k)));
}

int16_t ScaledCosine(int16_t k) {
  return Scaled(Float48Cos(Angle(k)));
}

// Both operands normalised to 16 bits, so the quotient of the significands lies in (1/2, 2)
// and two 64 / 32-bit divisions give 41 bits of it; the 41st decides the rounding alone, as a
// half or more rounds the magnitude up.
Float48 PerspectiveFactor(int16_t scale, int16_t depth) {
  const uint16_t a = Magnitude(scale);
  if (a == 0) {
    return Float48{};
  }
  const uint16_t b = Magnitude(depth);
  const int shiftA = 16 - BitLength(a);
  const int shiftB = 16 - BitLength(b);
  const uint32_t na = uint32_t{a} << shiftA;
  const uint32_t nb = uint32_t{b} << shiftB;
  // The quotient's binary exponent: floor(log2(a / b)).
  const int below = na < nb ? 1 : 0;
  const int exponent = shiftB - shiftA - below;
  // t = floor(na * 2^(40 + below) / nb), in [2^40, 2^41).
  uint32_t remainder;
  const uint32_t high = Divide64By32(0, na << (8 + below), nb, remainder);
  const uint32_t low = Divide64By32(remainder, 0, nb, remainder);
  const uint64_t t = (uint64_t{high} << 32) | low;
  uint64_t significand = (t + 1) >> 1;
  int biased = exponent + kBias;
  if ((significand >> 40) != 0) {
    significand >>= 1;
    ++biased;
  }
  return PackPieces((scale < 0) != (depth < 0), biased, static_cast<uint32_t>(significand),
                    static_cast<uint32_t>(significand >> 32));
}

// Fixed point with 40 bits after the binary point holds the rounded product exactly as long as
// its last bit is worth at least 2^-40, and the sum with the centre as long as it stays below
// 2^23; the demo's positions are far inside both. The sum's rounding to 40 significant bits and
// then to an integer are done on that fixed-point value.
int16_t ScreenPosition(Float48 factor, int16_t coordinate, int16_t centre) {
  const int biased = ExponentOf(factor);
  const uint16_t c = Magnitude(coordinate);
  if (biased == 0 || c == 0) {
    return centre;
  }
  const int toFixed = biased - (kBias - 1);  // product * 2^toFixed is the fixed-point value
  const uint64_t m = Significand(factor);
  const uint64_t product = RoundTo40Bits(uint64_t{static_cast<uint32_t>(m)} * c +
                                         (uint64_t{static_cast<uint32_t>(m >> 32) * c} << 32));
  if (toFixed < 0 || BitLength(static_cast<uint32_t>(product >> 32)) + toFixed > 30) {
    return ScreenPositionInGeneral(factor, coordinate, centre);
  }
  const bool productNegative = IsNegative(factor) != (coordinate < 0);
  const int64_t p = static_cast<int64_t>(product << toFixed);
  const int64_t sum = (productNegative ? -p : p) + int64_t{centre} * (int64_t{1} << 40);
  const bool negative = sum < 0;
  const uint64_t magnitude = RoundTo40Bits(static_cast<uint64_t>(negative ? -sum : sum));
  const auto whole = static_cast<uint32_t>((magnitude + (uint64_t{1} << 39)) >> 40);
  return static_cast<int16_t>(negative ? 0 - whole : whole);
}
