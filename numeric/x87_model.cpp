// The coprocessor's steps on integers. Nothing here needs more than 64-bit adds, shifts and
// multiplies, which a 16-bit compiler open-codes, and 32 by 16-bit divisions; no 64-bit
// division, no floating point.
#include "numeric/x87_model.h"

#include "numeric/fixed_point_sine.h"
#include "numeric/integer_quotient.h"

using float48_internal::Bias;
using float48_internal::ExponentOf;
using float48_internal::FractionBits;
using float48_internal::IsNegative;
using float48_internal::PackPieces;
using float48_internal::SignificandLow;
using float48_internal::SignificandTop;

namespace {

const int16_t FullTurn = 720;
const int16_t QuarterTurn = 180;
const int16_t EighthTurn = 90;
// pi / 360, the angle of one step of the table, times 2^32, rounded (0.29 units short): the
// angle of at most an eighth of a turn is off by under 27 * 2^-32.
const uint32_t StepAngle = 37480660;
const int TableUnitBits = 10;  // 1024

int BitLength64(uint64_t value) {
  return value == 0 ? 0 : 64 - __builtin_clzll(value);
}

// sin(m * pi / 360) for m in [0, 180), in 0.32 fixed point: the angle folded to at most an
// eighth of a turn, where the series holds.
uint64_t SineOfStep(int16_t m) {
  if (m <= EighthTurn) {
    return fixed_point_sine::FixedSine(static_cast<uint32_t>(m) * StepAngle);
  }
  return fixed_point_sine::FixedCosine(static_cast<uint32_t>(QuarterTurn - m) * StepAngle);
}

uint64_t CosineOfStep(int16_t m) {
  if (m <= EighthTurn) {
    return fixed_point_sine::FixedCosine(static_cast<uint32_t>(m) * StepAngle);
  }
  return fixed_point_sine::FixedSine(static_cast<uint32_t>(QuarterTurn - m) * StepAngle);
}

// The table's angle is a whole number of steps, so it is reduced to a quarter turn exactly. The
// estimate is within 2^-26 of the true sine (the angle's error and the series' together), 2^-16
// once scaled; no entry's scaled value lies within 0.0016 of a half, so its rounding is the
// coprocessor's, whose own error is far smaller still.
int16_t ScaledSineOfSteps(int16_t k) {
  auto turn = static_cast<int16_t>(k % FullTurn);
  if (turn < 0) {
    turn = static_cast<int16_t>(turn + FullTurn);
  }
  const int quadrant = turn / QuarterTurn;
  const auto m = static_cast<int16_t>(turn % QuarterTurn);
  const uint64_t value = (quadrant & 1) == 0 ? SineOfStep(m) : CosineOfStep(m);
  const int fractionBits = 32 - TableUnitBits;
  const auto magnitude =
      static_cast<int16_t>((value + (uint64_t{1} << (fractionBits - 1))) >> fractionBits);
  return (quadrant & 2) == 0 ? magnitude : static_cast<int16_t>(-magnitude);
}

// The quotient a / b, in [1, 2) with b below 2^16, as a 64-bit significand rounded to nearest,
// ties to even: long division by 16 bits at a time gives 65 bits of the quotient and the
// remainder, which the last bit and the remainder round.
uint64_t ExtendedQuotient(uint32_t a, uint32_t b, bool& carried) {
  uint32_t remainder = a - b;  // the leading one taken away
  uint64_t fraction = 0;       // floor((a / b - 1) * 2^64)
  for (int digit = 0; digit < 4; ++digit) {
    const uint32_t dividend = remainder << 16;
    fraction = (fraction << 16) | (dividend / b);
    remainder = dividend % b;
  }
  const bool roundBit = (fraction & 1) != 0;
  uint64_t significand = (uint64_t{1} << 63) | (fraction >> 1);
  const bool tie = remainder == 0;
  if (roundBit && (!tie || (significand & 1) != 0)) {
    ++significand;
  }
  carried = significand == 0;
  return carried ? uint64_t{1} << 63 : significand;
}

// A value held as whole + fraction / 2^bits, fraction in [0, 2^bits), rounded to an integer.
int64_t RoundToEven(int64_t whole, uint64_t fraction, int bits) {
  const uint64_t half = uint64_t{1} << (bits - 1);
  if (fraction > half || (fraction == half && (whole & 1) != 0)) {
    return whole + 1;
  }
  return whole;
}

// The low 16 bits of what the coprocessor stores as a 32-bit integer.
int16_t StoredLow16(int64_t value) {
  const int64_t limit = int64_t{1} << 31;
  if (value >= limit || value < -limit) {
    return 0;  // the integer indefinite
  }
  return static_cast<int16_t>(static_cast<uint16_t>(static_cast<uint64_t>(value) & 0xFFFFu));
}

// The significand's bits that lie below the binary point at each exponent: a factor's value is
// its 40-bit significand over 2^(UnitExponent - exponent).
const int UnitExponent = Bias + FractionBits;
// Past this many bits below the point the product's magnitude is under 2^55 / 2^57 = 1/4, so
// that the nearest integer to the sum, and to the sum rounded to 64 bits, is the centre.
const int NegligibleBits = 57;
// From this exponent on the product is a whole number of at least 2^39 in magnitude, beyond the
// 32-bit range whatever the centre.
const int HugeExponent = UnitExponent;

}  // namespace

namespace x87_model {

int16_t ScaledSine(int16_t k) {
  return ScaledSineOfSteps(k);
}

int16_t ScaledCosine(int16_t k) {
  return ScaledSineOfSteps(static_cast<int16_t>(k % FullTurn + QuarterTurn));
}

Float48 PerspectiveFactor(int16_t scale, int16_t depth) {
  const uint16_t a = Magnitude16(scale);
  if (a == 0) {
    return Float48{};
  }
  const integer_quotient::Operands q = integer_quotient::NormaliseOperands(a, Magnitude16(depth));
  bool carried = false;
  const uint64_t extended = ExtendedQuotient(q.dividend, q.divisor, carried);
  int biased = q.exponent + Bias + (carried ? 1 : 0);
  // To 40 bits: the 41st decides, a half going away from zero.
  uint64_t significand = extended >> 24;
  if ((extended & (uint64_t{1} << 23)) != 0 && ++significand == (uint64_t{1} << 40)) {
    significand >>= 1;
    ++biased;
  }
  return PackPieces((scale < 0) != (depth < 0), biased, static_cast<uint32_t>(significand),
                    static_cast<uint32_t>(significand >> 32));
}

// The product, under 2^56, is exact in 64 bits; the sum is held exactly as a whole part and a
// fraction of `bits` bits, then rounded to 64 significant bits and to an integer as the
// coprocessor does, ties to even both times (two roundings, which can differ from one).
int16_t ScreenPosition(Float48 factor, int16_t coordinate, int16_t centre) {
  const int exponent = ExponentOf(factor);
  const uint16_t c = Magnitude16(coordinate);
  if (exponent == 0 || c == 0) {
    return centre;
  }
  if (exponent >= HugeExponent) {
    return StoredLow16(int64_t{1} << 39);
  }
  const int bits = UnitExponent - exponent;
  if (bits >= NegligibleBits) {
    return centre;
  }
  const uint64_t significand = (uint64_t{SignificandTop(factor)} << 32) | SignificandLow(factor);
  const uint64_t product = significand * c;
  const uint64_t mask = (uint64_t{1} << bits) - 1;  // bits >= 1 here
  auto whole = static_cast<int64_t>(product >> bits);
  uint64_t fraction = product & mask;
  if (IsNegative(factor) != (coordinate < 0)) {
    whole = -whole;
    if (fraction != 0) {
      whole -= 1;
      fraction = (uint64_t{1} << bits) - fraction;
    }
  }
  whole += centre;
  // |sum| as a whole part and a fraction.
  const bool negative = whole < 0;
  uint64_t magnitudeWhole = static_cast<uint64_t>(negative ? -whole : whole);
  uint64_t magnitudeFraction = fraction;
  if (negative && fraction != 0) {
    magnitudeWhole -= 1;
    magnitudeFraction = (uint64_t{1} << bits) - fraction;
  }
  // Rounding to 64 significant bits drops the fraction's bits below them.
  const int dropped = BitLength64(magnitudeWhole) + bits - 64;
  if (magnitudeWhole != 0 && dropped > 0) {
    const uint64_t unit = uint64_t{1} << dropped;
    const uint64_t rest = magnitudeFraction & (unit - 1);
    magnitudeFraction -= rest;
    const uint64_t half = unit >> 1;
    if (rest > half || (rest == half && (magnitudeFraction & unit) != 0)) {
      magnitudeFraction += unit;
      if (magnitudeFraction >> bits != 0) {
        magnitudeFraction = 0;
        magnitudeWhole += 1;
      }
    }
  }
  const int64_t rounded =
      RoundToEven(static_cast<int64_t>(magnitudeWhole), magnitudeFraction, bits);
  return StoredLow16(negative ? -rounded : rounded);
}

}  // namespace x87_model
