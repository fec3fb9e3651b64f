#include "numeric/extended.h"

namespace {

// pi/2 rounded to the 64-bit significand.
constexpr Extended HalfPi = ExtendedConstant(0xC90FDAA22168C235, 0);
constexpr Extended Zero = ExtendedConstant(0, 0);
constexpr Extended One = ExtendedConstant(uint64_t{1} << 63, 0);
constexpr Extended Half = ExtendedConstant(uint64_t{1} << 63, -1);

// Taylor series on |r| <= pi/4, where the terms fall below the extended precision well before
// the last one.
Extended SineNearZero(const Extended& r) {
  const Extended r2 = r * r;
  Extended sum = Zero;
  Extended term = r;
  for (int n = 1; n < 24; n += 2) {
    sum = sum + term;
    term = -term * r2 / ExtendedFromInt((n + 1) * (n + 2));
  }
  return sum;
}

Extended CosineNearZero(const Extended& r) {
  const Extended r2 = r * r;
  Extended sum = Zero;
  Extended term = One;
  for (int n = 0; n < 24; n += 2) {
    sum = sum + term;
    term = -term * r2 / ExtendedFromInt((n + 1) * (n + 2));
  }
  return sum;
}

// sin(x + quadrant * pi/2) for the reduced argument.
Extended SineOfQuadrant(const Extended& r, int quadrant) {
  switch (quadrant & 3) {
    case 0:
      return SineNearZero(r);
    case 1:
      return CosineNearZero(r);
    case 2:
      return -SineNearZero(r);
    default:
      return -CosineNearZero(r);
  }
}

Extended ReduceToQuadrant(const Extended& x, int& quadrant) {
  const Extended turns = x / HalfPi;
  const int32_t nearest =
      turns < Zero ? -TruncateExtended(Half - turns) : TruncateExtended(turns + Half);
  quadrant = static_cast<int>(nearest);
  return x - ExtendedFromInt(nearest) * HalfPi;
}

}  // namespace

Extended ExtendedSine(Extended x) {
  int quadrant = 0;
  const Extended r = ReduceToQuadrant(x, quadrant);
  return SineOfQuadrant(r, quadrant);
}

Extended ExtendedCosine(Extended x) {
  int quadrant = 0;
  const Extended r = ReduceToQuadrant(x, quadrant);
  return SineOfQuadrant(r, quadrant + 1);
}
