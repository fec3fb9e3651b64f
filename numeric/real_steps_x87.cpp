// The demo's real-valued steps on the x87. The per-dot passage between extended precision and
// Float48 works on the extended value's two 32-bit significand words rather than through the
// general conversions of extended.h, whose 64-bit integers and byte copies 16-bit code spells
// out at length; the results are the same bit for bit.
#include "numeric/extended.h"
#include "numeric/real_steps.h"

namespace {

// The nearest extended value to 2 pi.
const long double TwoPi = 6.28318530717958647692528676655900577L;
// Exact in any format; held as single precision as the coprocessor would load them.
const float FullTurn = 720.0f;
const float TableUnit = 1024.0f;

long double TableAngle(int16_t k) {
  return static_cast<long double>(k) / FullTurn * TwoPi;
}

int16_t RoundToLow16(long double value) {
  return static_cast<int16_t>(RoundExtended(value));
}

// The x87 extended layout: the significand with its explicit integer bit in two words, then the
// sign and the exponent biased by 16383.
struct Extended {
  uint32_t low;
  uint32_t high;
  uint16_t signAndExponent;
};

const int ExponentShift = 16383 - 129;  // extended bias less Float48 bias

}  // namespace

int16_t ScaledSine(int16_t k) {
  return RoundToLow16(ExtendedSine(TableAngle(k)) * TableUnit);
}

int16_t ScaledCosine(int16_t k) {
  return RoundToLow16(ExtendedCosine(TableAngle(k)) * TableUnit);
}

// The quotient of two 16-bit integers is never zero unless the scale is, and lies far inside
// the Float48 range. Its 64-bit significand keeps its top 40 bits, the 41st rounding them up
// (a half goes away from zero).
Float48 PerspectiveFactor(int16_t scale, int16_t depth) {
  if (scale == 0) {
    return Float48{};
  }
  const long double quotient = static_cast<long double>(scale) / static_cast<long double>(depth);
  Extended q;
  __asm__("fstpt %0" : "=m"(q) : "t"(quotient) : "st");
  int biased = (q.signAndExponent & 0x7FFF) - ExponentShift;
  uint32_t low = (q.high << 8) | (q.low >> 24);
  uint32_t top = q.high >> 24;  // bits 32-39, the leading one in bit 7
  if ((q.low & 0x00800000) != 0 && ++low == 0 && ++top == 0x100) {
    top = 0x80;
    ++biased;
  }
  Float48 x;
  x.bytes[0] = static_cast<uint8_t>(biased);
  __builtin_memcpy(&x.bytes[1], &low, 4);
  x.bytes[5] = static_cast<uint8_t>((top & 0x7F) | ((q.signAndExponent >> 8) & 0x80));
  return x;
}

// The product of a 40-bit factor and a 16-bit coordinate, and its sum with the centre, fit the
// 64-bit significand exactly, so the only rounding is the final one to an integer, ties to even.
int16_t ScreenPosition(Float48 factor, int16_t coordinate, int16_t centre) {
  if (factor.bytes[0] == 0) {
    return centre;
  }
  uint32_t fraction;  // fraction bits 0-31
  __builtin_memcpy(&fraction, &factor.bytes[1], 4);
  Extended f;
  f.low = fraction << 24;
  f.high = 0x80000000u | (uint32_t{factor.bytes[5] & 0x7Fu} << 24) | (fraction >> 8);
  f.signAndExponent =
      static_cast<uint16_t>((factor.bytes[0] + ExponentShift) | ((factor.bytes[5] & 0x80) << 8));
  long double value;
  __asm__("fldt %1" : "=t"(value) : "m"(f));
  return RoundToLow16(value * static_cast<long double>(coordinate) +
                      static_cast<long double>(centre));
}
