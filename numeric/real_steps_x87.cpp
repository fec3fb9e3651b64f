// The demo's real-valued steps on the x87. The per-dot passage between extended precision and
// Float48 works on the extended value's two 32-bit significand words, which 16-bit code handles
// in a few instructions where 64-bit integers and byte copies take many.
#include "numeric/extended.h"
#include "numeric/real_steps.h"

using float48_internal::Bias;
using float48_internal::ExponentOf;
using float48_internal::IsNegative;
using float48_internal::PackPieces;
using float48_internal::SignificandLow;
using float48_internal::SignificandTop;

namespace {

// The nearest extended value to 2 pi.
constexpr Extended TwoPi = ExtendedConstant(0xC90FDAA22168C235, 2);
// 720 and 1024, exactly.
constexpr Extended FullTurn = ExtendedConstant(uint64_t{720} << 54, 9);
constexpr Extended TableUnit = ExtendedConstant(uint64_t{1} << 63, 10);

Extended TableAngle(int16_t k) {
  return ExtendedFromInt(k) / FullTurn * TwoPi;
}

int16_t RoundToLow16(const Extended& value) {
  return static_cast<int16_t>(RoundExtended(value));
}

const int ExponentShift = ExtendedBias - Bias;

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
  const ExtendedBits q = BitsOfExtended(ExtendedFromInt(scale) / ExtendedFromInt(depth));
  int biased = static_cast<int>(q.signAndExponent & ExtendedExponentMask) - ExponentShift;
  uint32_t low = (q.high << 8) | (q.low >> 24);
  uint32_t top = q.high >> 24;  // bits 32-39, the leading one in bit 7
  if ((q.low & 0x00800000) != 0 && ++low == 0 && ++top == 0x100) {
    top = 0x80;
    ++biased;
  }
  return PackPieces((q.signAndExponent & ExtendedSign) != 0, biased, low, top);
}

// The product of a 40-bit factor and a 16-bit coordinate, and its sum with the centre, fit the
// 64-bit significand exactly, so the only rounding is the final one to an integer, ties to even.
int16_t ScreenPosition(Float48 factor, int16_t coordinate, int16_t centre) {
  const int biased = ExponentOf(factor);
  if (biased == 0) {
    return centre;
  }
  const uint32_t low = SignificandLow(factor);
  ExtendedBits f;
  f.low = low << 24;
  f.high = (SignificandTop(factor) << 24) | (low >> 8);
  f.signAndExponent = static_cast<uint16_t>(static_cast<uint16_t>(biased + ExponentShift) |
                                            (IsNegative(factor) ? ExtendedSign : 0));
  return RoundToLow16(ExtendedFromBits(f) * ExtendedFromInt(coordinate) + ExtendedFromInt(centre));
}
