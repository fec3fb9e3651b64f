// The demo's real-valued steps in software Float48, each operation rounding its own result.
//
// The steps take their int16_t operands for what they are and work in 32-bit pieces, with the
// same results, bit for bit, as the general operations they stand for (Float48Divide of two
// integers; Float48Multiply, Float48Add and Float48Round; Float48Sin and Float48Cos): a 386 in
// 16-bit mode divides 64 by 32 bits and multiplies 32 by 32 bits in one instruction each, where
// the general operations need several 64-bit products.
//
// A table entry is first estimated in 32-bit fixed point with a known bound on the error. Where
// the estimate lies far enough from a half for the general operations' own roundings not to
// matter, it decides the entry; otherwise, and for angles outside the estimate's range, the exact
// path runs. The projection estimates most screen positions itself (position_estimate.h) and
// asks for a position only near a half.
//
// Two files give the steps their names, each including this one: real_steps_float48.cpp makes
// them the demo's (numeric/real_steps.h) in the Float48 build, float48_steps.cpp gives them names
// of their own (numeric/float48_steps.h) for the page, which holds them beside the coprocessor
// model. The definitions are inlined into either, as a call between files would cost the hot
// path a copy of the Float48 through the stack. A program links one of the two.
#pragma once

#include <stdint.h>

#include "numeric/fixed_point_sine.h"
#include "numeric/float48.h"
#include "numeric/integer_quotient.h"

#if defined(__MSP430__)
// The 80186 build's form of the wide division (numeric/i186/wide_arithmetic.asm): the quotient
// in the low half and the remainder in the high.
extern "C" uint64_t DivideUnsigned64By32(uint32_t high, uint32_t low, uint32_t divisor);
#endif

namespace {

using fixed_point_sine::FixedCosine;
using fixed_point_sine::FixedSine;
using float48_internal::Bias;
using float48_internal::ExponentOf;
using float48_internal::IsNegative;
using float48_internal::PackPieces;
using float48_internal::SignificandLow;
using float48_internal::SignificandTop;
using float48_internal::SignificandTop32;
using integer_quotient::BitLength;

const int16_t FullTurn = 720;

int16_t Scaled(Float48 value) {
  return static_cast<int16_t>(Float48Round(Float48Multiply(value, Float48Of1024)));
}

// floor((high * 2^32 + low) / divisor) and the remainder, for a quotient below 2^32: one
// instruction on a 386, where 16-bit code could not call the runtime library's 64-bit division;
// a few 16-bit DIVs on an 80186.
inline uint32_t Divide64By32(uint32_t high, uint32_t low, uint32_t divisor, uint32_t& remainder) {
#if defined(__i386__) || defined(__x86_64__)
  uint32_t quotient;
  __asm__("divl %4" : "=a"(quotient), "=d"(remainder) : "a"(low), "d"(high), "rm"(divisor));
  return quotient;
#elif defined(__MSP430__)
  const uint64_t both = DivideUnsigned64By32(high, low, divisor);
  remainder = static_cast<uint32_t>(both >> 32);
  return static_cast<uint32_t>(both);
#else
  const uint64_t dividend = (uint64_t{high} << 32) | low;
  remainder = static_cast<uint32_t>(dividend % divisor);
  return static_cast<uint32_t>(dividend / divisor);
#endif
}

// |value| = m * 2^(biased exponent - UnitExponent): the significand with its leading one.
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

// Both operands normalised to 16 bits, so the quotient of the significands lies in [1, 2)
// and two 64 / 32-bit divisions give 41 bits of it; the 41st decides the rounding alone, as a
// half or more rounds the magnitude up.
Float48 Quotient(int16_t scale, int16_t depth) {
  const uint16_t a = Magnitude16(scale);
  if (a == 0) {
    return Float48{};
  }
  const integer_quotient::Operands q = integer_quotient::NormaliseOperands(a, Magnitude16(depth));
  // t = floor(dividend * 2^40 / divisor), in [2^40, 2^41).
  uint32_t remainder;
  const uint32_t high = Divide64By32(0, q.dividend << 8, q.divisor, remainder);
  const uint32_t low = Divide64By32(remainder, 0, q.divisor, remainder);
  const uint64_t t = (uint64_t{high} << 32) | low;
  uint64_t significand = (t + 1) >> 1;
  int biased = q.exponent + Bias;
  if ((significand >> 40) != 0) {
    significand >>= 1;
    ++biased;
  }
  return PackPieces((scale < 0) != (depth < 0), biased, static_cast<uint32_t>(significand),
                    static_cast<uint32_t>(significand >> 32));
}

// The general composition, for operands outside the fixed-point window of ExactScreenPosition.
[[gnu::noinline, gnu::cold]] int16_t ScreenPositionInGeneral(Float48 factor, int16_t coordinate,
                                                             int16_t centre) {
  const Float48 position =
      Float48Add(Float48Multiply(factor, Float48FromInt(coordinate)), Float48FromInt(centre));
  return static_cast<int16_t>(Float48Round(position));
}

// Fixed point with 40 bits after the binary point holds the rounded product exactly as long as
// its last bit is worth at least 2^-40, and the sum with the centre as long as it stays below
// 2^23; the demo's positions are far inside both. The sum's rounding to 40 significant bits and
// then to an integer are done on that fixed-point value. Out of line, as the estimate settles
// nearly every position and the common path stays small enough to inline; but not marked cold,
// which would have it and the projection's paths to it compiled for size: a position exactly at
// a half comes a few times a frame, and each costs a frame with several of them its retrace.
[[gnu::noinline]] int16_t ExactScreenPosition(Float48 factor, int16_t coordinate, int16_t centre) {
  const int biased = ExponentOf(factor);
  const uint16_t c = Magnitude16(coordinate);
  if (biased == 0 || c == 0) {
    return centre;
  }
  const int toFixed = biased - (Bias - 1);  // product * 2^toFixed is the fixed-point value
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

// The angle k / 720 of a full turn, in radians: k is divided by 720 before the turn is applied.
Float48 Angle(int16_t k) {
  return Float48Multiply(Quotient(k, FullTurn), Float48TwoPi);
}

// The estimated table entries: the angle a in [2^-9, 8) as floor(a * 2^29), reduced by the
// nearest multiple of pi/2 (rounded to 2^-29, so the reduced angle is off by under 3.4 * 2^-29
// for a < 8), then sine or cosine of it by Taylor series in 0.32 fixed point (terms and roundings
// together under 2^-29). The estimate of |sin| or |cos| is thus within 2^-26.8 of the value at
// the exact angle, 37 units of its last place; an estimate that lies 256 units or more from a
// half of the table's unit decides the entry, as the general sine's 0.501 ulp (under 2^-39)
// cannot move it across the half.
const int AngleFractionBits = 29;
const uint32_t HalfPiFixed = 843314857;   // pi/2 * 2^29
const int AngleExponentLimit = Bias + 2;  // angles below 8
const int AngleShiftLimit = 12;           // angles from 2^-9 on
const int TableUnitBits = 10;             // 1024
const uint32_t EntryMargin = 256;

// sin(q * pi/2 + r) for the quadrant offset (0 sine, 1 cosine) on the angle; false when the
// estimate does not decide the entry or the angle lies outside the estimate's range.
bool EstimateEntry(Float48 angle, unsigned offset, int16_t& entry) {
  const int shift = AngleExponentLimit - ExponentOf(angle);
  if (IsNegative(angle) || static_cast<unsigned>(shift) >= AngleShiftLimit) {
    return false;
  }
  const uint32_t fixed = SignificandTop32(angle) >> shift;
  uint32_t quadrant = fixed / HalfPiFixed;
  auto reduced = static_cast<int32_t>(fixed - quadrant * HalfPiFixed);
  if (reduced > static_cast<int32_t>(HalfPiFixed / 2)) {
    ++quadrant;
    reduced -= static_cast<int32_t>(HalfPiFixed);
  }
  quadrant += offset;
  const uint32_t u = static_cast<uint32_t>(reduced < 0 ? -reduced : reduced)
                     << (32 - AngleFractionBits);
  bool negative = (quadrant & 2) != 0;
  uint64_t value;  // |sin r| or cos r, 0.32
  if ((quadrant & 1) == 0) {
    value = FixedSine(u);
    negative = negative != (reduced < 0);
  } else {
    value = FixedCosine(u);
  }
  // value * 1024 / 2^32: the entry's fraction in the low 22 bits.
  const int fractionBits = 32 - TableUnitBits;
  const uint32_t half = uint32_t{1} << (fractionBits - 1);
  const auto fraction = static_cast<uint32_t>(value) & (2 * half - 1);
  if (fraction - (half - EntryMargin) < 2 * EntryMargin) {
    return false;
  }
  const auto magnitude = static_cast<int16_t>((value + half) >> fractionBits);
  entry = negative ? static_cast<int16_t>(-magnitude) : magnitude;
  return true;
}

// One table entry, sine (offset 0) or cosine (1), in one function for both: the angle stays in
// registers, where a call that returned it would pass it through the stack.
int16_t ScaledEntry(int16_t k, unsigned offset) {
  const Float48 angle = Angle(k);
  int16_t entry;
  if (EstimateEntry(angle, offset, entry)) {
    return entry;
  }
  return Scaled(offset == 0 ? Float48Sin(angle) : Float48Cos(angle));
}

FLOAT48_HOT int16_t Float48ScaledSine(int16_t k) {
  return ScaledEntry(k, 0);
}

FLOAT48_HOT int16_t Float48ScaledCosine(int16_t k) {
  return ScaledEntry(k, 1);
}

// The projection divides once for each depth and estimates most positions itself
// (demo/depth_steps.h, numeric/position_estimate.h): these are the exact steps.
// The factors of the depths met last, a place for each value of a depth's low bits: the
// projection asks again for a depth's factor for each position at a half, and every depth it
// meets had its factor worked out when its slot was (demo/depth_steps.h). Depth 0 has no factor,
// so an empty place matches no depth.
struct KnownFactor {
  int16_t scale;
  int16_t depth;
  Float48 factor;
};
const uint16_t KnownFactorPlaces = 512;
KnownFactor knownFactors[KnownFactorPlaces];

FLOAT48_HOT Float48 Float48PerspectiveFactor(int16_t scale, int16_t depth) {
  KnownFactor& known = knownFactors[static_cast<uint16_t>(depth) % KnownFactorPlaces];
  if (known.depth != depth || known.scale != scale) {
    known.scale = scale;
    known.depth = depth;
    known.factor = Quotient(scale, depth);
  }
  return known.factor;
}

FLOAT48_HOT int16_t Float48ScreenPosition(Float48 factor, int16_t coordinate, int16_t centre) {
  return ExactScreenPosition(factor, coordinate, centre);
}

}  // namespace
