// Extended as its ten bytes, every operation a call to an 8087 routine (see numeric/extended.h
// and numeric/x87_primitives.h).
#pragma once

#include <stdint.h>

#include "numeric/extended_bits.h"
#include "numeric/x87_primitives.h"

// In a namespace of its own: the tests link this form beside the long double one, whose
// functions of the same names and parameters (ExtendedFromInt, ExtendedFromBits) would otherwise
// be one inline function to the linker, whichever it kept.
namespace x87_calls {

struct Extended {
  ExtendedBits bits;
};

constexpr Extended ExtendedConstant(uint64_t significand, int exponent) {
  if (significand == 0) {
    return Extended{};
  }
  return Extended{{static_cast<uint32_t>(significand), static_cast<uint32_t>(significand >> 32),
                   static_cast<uint16_t>(exponent + ExtendedBias)}};
}

inline Extended ExtendedFromInt(int32_t value) {
  Extended result;
  X87LoadInt32(&result.bits, value);
  return result;
}

inline Extended operator+(const Extended& a, const Extended& b) {
  Extended result;
  X87Add(&result.bits, &a.bits, &b.bits);
  return result;
}

inline Extended operator-(const Extended& a, const Extended& b) {
  Extended result;
  X87Subtract(&result.bits, &a.bits, &b.bits);
  return result;
}

inline Extended operator*(const Extended& a, const Extended& b) {
  Extended result;
  X87Multiply(&result.bits, &a.bits, &b.bits);
  return result;
}

inline Extended operator/(const Extended& a, const Extended& b) {
  Extended result;
  X87Divide(&result.bits, &a.bits, &b.bits);
  return result;
}

// FCHS only flips the sign, so no coprocessor instruction is needed for it.
inline Extended operator-(const Extended& a) {
  Extended result = a;
  result.bits.signAndExponent = static_cast<uint16_t>(result.bits.signAndExponent ^ ExtendedSign);
  return result;
}

inline bool operator<(const Extended& a, const Extended& b) {
  const uint16_t conditionC3 = 0x4000;
  const uint16_t conditionC2 = 0x0400;
  const uint16_t conditionC0 = 0x0100;
  const uint16_t status = X87CompareStatus(&a.bits, &b.bits);
  return (status & (conditionC3 | conditionC2 | conditionC0)) == conditionC0;
}

inline int32_t RoundExtended(const Extended& value) {
  return X87RoundToInt32(&value.bits);
}

inline int32_t TruncateExtended(const Extended& value) {
  return X87TruncateToInt32(&value.bits);
}

inline ExtendedBits BitsOfExtended(const Extended& value) {
  return value.bits;
}

inline Extended ExtendedFromBits(const ExtendedBits& bits) {
  return Extended{bits};
}

}  // namespace x87_calls

using x87_calls::BitsOfExtended;
using x87_calls::Extended;
using x87_calls::ExtendedConstant;
using x87_calls::ExtendedFromBits;
using x87_calls::ExtendedFromInt;
using x87_calls::RoundExtended;
using x87_calls::TruncateExtended;
