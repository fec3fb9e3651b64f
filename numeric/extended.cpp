#include "numeric/extended.h"

namespace {

// The x87 extended layout: a 64-bit significand with an explicit integer bit, then the sign and
// a 15-bit exponent biased by 16383.
struct ExtendedBits {
  uint64_t significand;
  uint16_t signAndExponent;
};

const int ExtendedBias = 16383;
const int Float48Bias = 129;
// A Float48 keeps 40 significant bits of the 64.
const int DroppedBits = 24;
const uint64_t HalfDropped = uint64_t{1} << (DroppedBits - 1);

ExtendedBits BitsOf(long double value) {
  ExtendedBits bits{};
  __builtin_memcpy(&bits, &value, 10);
  return bits;
}

Float48 Pack(bool negative, int exponent, uint64_t significand40) {
  Float48 result{};
  result.bytes[0] = static_cast<uint8_t>(exponent);
  const uint64_t fraction = significand40 & ((uint64_t{1} << 39) - 1);
  for (int i = 0; i < 5; ++i) {
    result.bytes[1 + i] = static_cast<uint8_t>(fraction >> (8 * i));
  }
  if (negative) {
    result.bytes[5] = static_cast<uint8_t>(result.bytes[5] | 0x80);
  }
  return result;
}

}  // namespace

Float48 Float48FromExtended(long double value) {
  const ExtendedBits bits = BitsOf(value);
  const bool negative = (bits.signAndExponent & 0x8000) != 0;
  const int biased = bits.signAndExponent & 0x7FFF;
  if (biased == 0 || bits.significand == 0) {
    return Float48{};  // zero; extended denormals lie far below the Float48 range anyway
  }
  uint64_t kept = bits.significand >> DroppedBits;
  if ((bits.significand & ((uint64_t{1} << DroppedBits) - 1)) >= HalfDropped) {
    ++kept;  // a half rounds the magnitude up
  }
  int exponent = biased - ExtendedBias + Float48Bias;
  if (kept >> 40) {
    kept >>= 1;
    ++exponent;
  }
  if (exponent > 255) {
    return Pack(negative, 255, ~uint64_t{0});
  }
  if (exponent < 1) {
    // Below 2^-128 the nearest Float48 is 0 or 2^-128; from 2^-129 up it is 2^-128.
    return exponent == 0 ? Pack(negative, 1, 0) : Float48{};
  }
  return Pack(negative, exponent, kept);
}

long double ExtendedFromFloat48(Float48 value) {
  if (value.bytes[0] == 0) {
    return 0.0L;
  }
  uint64_t fraction = value.bytes[5] & 0x7F;
  for (int i = 4; i >= 1; --i) {
    fraction = (fraction << 8) | value.bytes[i];
  }
  ExtendedBits bits{};
  bits.significand = (uint64_t{1} << 63) | (fraction << DroppedBits);
  bits.signAndExponent = static_cast<uint16_t>((value.bytes[0] - Float48Bias + ExtendedBias) |
                                               ((value.bytes[5] & 0x80) << 8));
  long double result;
  __builtin_memcpy(&result, &bits, 10);
  return result;
}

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
