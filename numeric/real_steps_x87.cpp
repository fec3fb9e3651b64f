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

}  // namespace

int16_t ScaledSine(int16_t k) {
  return RoundToLow16(ExtendedSine(TableAngle(k)) * TableUnit);
}

int16_t ScaledCosine(int16_t k) {
  return RoundToLow16(ExtendedCosine(TableAngle(k)) * TableUnit);
}

Float48 PerspectiveFactor(int16_t scale, int16_t depth) {
  return Float48FromExtended(static_cast<long double>(scale) / static_cast<long double>(depth));
}

// The product of a 40-bit factor and a 16-bit coordinate, and its sum with the centre, fit the
// 64-bit significand exactly, so the only rounding is the final one to an integer, ties to even.
int16_t ScreenPosition(Float48 factor, int16_t coordinate, int16_t centre) {
  return RoundToLow16(ExtendedFromFloat48(factor) * static_cast<long double>(coordinate) +
                      static_cast<long double>(centre));
}
