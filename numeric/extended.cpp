#include "numeric/extended.h"

namespace {

const long double HalfPi = 1.57079632679489661923132169163975144L;

// Taylor series on |r| <= pi/4, where the terms fall below the extended precision well before
// the last one.
long double SineNearZero(long double r) {
  const long double r2 = r * r;
  long double sum = 0.0L;
  long double term = r;
  for (int n = 1; n < 24; n += 2) {
    sum += term;
    term = -term * r2 / static_cast<long double>((n + 1) * (n + 2));
  }
  return sum;
}

long double CosineNearZero(long double r) {
  const long double r2 = r * r;
  long double sum = 0.0L;
  long double term = 1.0L;
  for (int n = 0; n < 24; n += 2) {
    sum += term;
    term = -term * r2 / static_cast<long double>((n + 1) * (n + 2));
  }
  return sum;
}

// sin(x + quadrant * pi/2) for the reduced argument.
long double SineOfQuadrant(long double r, int quadrant) {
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

long double ReduceToQuadrant(long double x, int& quadrant) {
  const long double turns = x / HalfPi;
  long double nearest = turns < 0 ? -static_cast<long double>(static_cast<int32_t>(0.5L - turns))
                                  : static_cast<long double>(static_cast<int32_t>(turns + 0.5L));
  quadrant = static_cast<int>(static_cast<int32_t>(nearest));
  return x - nearest * HalfPi;
}

}  // namespace

long double ExtendedSine(long double x) {
  int quadrant = 0;
  const long double r = ReduceToQuadrant(x, quadrant);
  return SineOfQuadrant(r, quadrant);
}

long double ExtendedCosine(long double x) {
  int quadrant = 0;
  const long double r = ReduceToQuadrant(x, quadrant);
  return SineOfQuadrant(r, quadrant + 1);
}
